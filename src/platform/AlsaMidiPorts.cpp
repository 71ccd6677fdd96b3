/*
 * Lists the ALSA sequencer's input ports and opens them through juce::MidiInput, all under one
 * mutex shared with the opened inputs. Listing walks the clients and their ports and gives each
 * port two identifiers: a lasting one from the client's name, and the client and port numbers of
 * the moment for JUCE. Opening uses only the numbers, so it needs a Port from a current listing.
 * The mutex is held by shared_ptr because an input may outlive the AlsaMidiPorts that opened it.
 */
#include "platform/AlsaMidiPorts.h"
#include <alsa/asoundlib.h>
#include <map>

struct AlsaMidiPorts::Sequencer
{
    ~Sequencer()
    {
        if (handle != nullptr)
            snd_seq_close (handle);
    }

    bool open()
    {
        if (handle != nullptr)
            return true;

        if (snd_seq_open (&handle, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0)
        {
            // open() and the destructor take a non-null handle for an open one, so a failure must
            // leave null; the next listing then tries again.
            handle = nullptr;
            return false;
        }

        snd_seq_set_client_name (handle, "Tonmarr device list");
        ownClient = snd_seq_client_id (handle);
        return true;
    }

    snd_seq_t* handle = nullptr;
    int ownClient = -1;
};

namespace
{
    class AlsaInput : public MidiPorts::Input
    {
    public:
        AlsaInput (std::unique_ptr<juce::MidiInput> in, std::shared_ptr<std::mutex> lock)
            : input (std::move (in)), driverLock (std::move (lock))
        {
        }

        ~AlsaInput() override
        {
            // Destroying the juce::MidiInput calls the driver. Left to the member's own
            // destruction, it would run after this lock is released.
            const std::lock_guard<std::mutex> sl (*driverLock);
            input.reset();
        }

        void start() override
        {
            const std::lock_guard<std::mutex> sl (*driverLock);
            input->start();
        }

        void stop() override
        {
            const std::lock_guard<std::mutex> sl (*driverLock);
            input->stop();
        }

    private:
        std::unique_ptr<juce::MidiInput> input;
        std::shared_ptr<std::mutex> driverLock;
    };
}

AlsaMidiPorts::AlsaMidiPorts()
    : driverLock (std::make_shared<std::mutex>()), sequencer (std::make_unique<Sequencer>())
{
}

AlsaMidiPorts::~AlsaMidiPorts()
{
    // Inputs opened earlier may still be calling the driver, so the listing client is closed under
    // the lock too.
    const std::lock_guard<std::mutex> sl (*driverLock);
    sequencer.reset();
}

bool AlsaMidiPorts::isSequencerAvailable()
{
    snd_seq_t* probe = nullptr;

    if (snd_seq_open (&probe, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
        return false;

    snd_seq_close (probe);
    return true;
}

// The first client of a name gets no suffix: ("Keys", 1, 0) gives "alsa:Keys:0", and ("Keys", 2,
// 1) gives "alsa:Keys #2:1".
juce::String AlsaMidiPorts::portIdentifier (const juce::String& clientName, int occurrence, int k)
{
    auto client = clientName;

    if (occurrence > 1)
        client << " #" << occurrence;

    return "alsa:" + client + ":" + juce::String (k);
}

juce::String AlsaMidiPorts::portName (const juce::String& clientName, int occurrence, int k)
{
    auto name = clientName;

    if (occurrence > 1)
        name << " #" << occurrence;

    // k counts from 0 and the shown number from 1, so k = 1 reads "(Port 2)".
    if (k > 0)
        name << " (Port " << (k + 1) << ")";

    return name;
}

juce::Array<MidiPorts::Port> AlsaMidiPorts::listInputs()
{
    const std::lock_guard<std::mutex> sl (*driverLock);
    juce::Array<Port> ports;

    if (! sequencer->open())
        return ports;

    auto* seq = sequencer->handle;
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca (&clientInfo);
    snd_seq_port_info_alloca (&portInfo);
    // The query gives the next client above the number set here, so -1 starts at client 0. The
    // port query below starts the same way.
    snd_seq_client_info_set_client (clientInfo, -1);

    std::map<juce::String, int> clientsByName;

    while (snd_seq_query_next_client (seq, clientInfo) >= 0)
    {
        const auto client = snd_seq_client_info_get_client (clientInfo);

        if (client == SND_SEQ_CLIENT_SYSTEM || client == sequencer->ownClient)
            continue;

        const auto clientName = juce::String::fromUTF8 (snd_seq_client_info_get_name (clientInfo)).trim();
        snd_seq_port_info_set_client (portInfo, client);
        snd_seq_port_info_set_port (portInfo, -1);
        // k counts only ports that pass the capability test, so an output-only port does not shift
        // the identifiers of the inputs after it.
        int k = 0, occurrence = 0;

        while (snd_seq_query_next_port (seq, portInfo) >= 0)
        {
            // The ports JUCE can open as inputs.
            if ((snd_seq_port_info_get_capability (portInfo) & SND_SEQ_PORT_CAP_SUBS_READ) == 0)
                continue;

            // A client is numbered at its first input port; one without inputs takes no number
            // from a later client of the same name.
            if (occurrence == 0)
                occurrence = ++clientsByName[clientName];

            Port port;
            port.identifier = portIdentifier (clientName, occurrence, k);
            port.name = portName (clientName, occurrence, k);
            port.systemIdentifier = juce::String (client) + "-" + juce::String (snd_seq_port_info_get_port (portInfo));
            ports.add (port);
            ++k;
        }
    }

    return ports;
}

std::unique_ptr<MidiPorts::Input> AlsaMidiPorts::openInput (const Port& port, juce::MidiInputCallback& callback)
{
    std::unique_ptr<juce::MidiInput> input;
    {
        const std::lock_guard<std::mutex> sl (*driverLock);
        input = juce::MidiInput::openDevice (port.systemIdentifier, &callback);
    }

    if (input == nullptr)
        return {};

    return std::make_unique<AlsaInput> (std::move (input), driverLock);
}
