// Synthesises the drum kit samples that the application embeds.
//
//   tonmarr_drumgen <output folder> <name>.wav ...
//
// Each name is a sample's resource file, "<prefix>0<slot>.wav", for example
// "rusty_kick_01.wav". The prefix picks the kit's character and the
// instrument; the slot picks one of the round-robin variations, which differ a
// little in pitch, decay, level and noise. Output: 24-bit mono PCM WAV at the
// kit's sample rate. The same names always give the same files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Turns each file name on the command line into one drum sample, handled alone from start to end.
// The name is parsed into a recipe, the recipe's slot and seed give a variation, and from these a
// buffer of doubles is synthesised, scaled and faded, then quantised to disk. No state passes from
// one sample to the next: noise and filters are built anew for each, so a file does not depend on
// which others are requested. The first name that fails ends the run, and files written before it
// stay.
constexpr double pi = 3.14159265358979323846;

// The numeric value goes into the noise seed, so reordering the enumerators changes the generated
// samples. main adds it to the kit seed times 16, which keeps the sums distinct while there are at
// most 16 instruments.
enum class Instrument { kick, snare, closedHat, ride, crash, openHat, highTom, floorTom };

// The sound of one kit.
struct Character
{
    // The kits below fill these fields by position, so a field added or moved here must be added
    // or moved in all four. Decays are time constants in seconds, pitches and cutoffs are in Hz,
    // and kickSweep is the ratio of the starting pitch to the resting one.
    int sampleRate;
    double kickPitch, kickSweep, kickPitchDecay, kickDecay, kickClick, kickDrive;
    double snareTone, snareToneDecay, snareNoiseDecay, snareNoise, snareNoiseCutoff, snareDrive;
    double metal, hatDecay, openHatDecay, cymbalCutoff, rideDecay, crashDecay;
    double highTom, floorTom, tomDecay;
};

// The rock kit's own kick, snare and hat: punchy and mid-forward.
const Character rock     { 48000, 52, 3.2, 0.035, 0.28, 0.5, 1.6,   190, 0.09, 0.16, 0.80, 1800, 1.4,
                           1.00, 0.050, 0.45, 7000, 1.10, 1.40,   190, 100, 0.45 };
// Acoustic: warm, open and a little loose.
const Character acoustic { 44100, 60, 2.2, 0.030, 0.35, 0.25, 1.1,  175, 0.12, 0.20, 0.65, 1200, 1.1,
                           0.90, 0.060, 0.55, 6000, 1.30, 1.60,   170, 92, 0.55 };
// Metal: tight, clicky kick and a bright, hard snare.
const Character metal    { 48000, 58, 4.0, 0.020, 0.18, 1.0, 2.2,   230, 0.07, 0.13, 0.90, 2500, 2.0,
                           1.10, 0.040, 0.40, 8000, 1.00, 1.30,   210, 110, 0.40 };
// Modern: deep sub kick, fat compressed snare.
const Character modern   { 44100, 46, 3.5, 0.045, 0.42, 0.6, 1.8,   200, 0.10, 0.18, 0.85, 2000, 1.8,
                           1.05, 0.045, 0.50, 7500, 1.20, 1.50,   180, 95, 0.50 };

// Deterministic noise, the same on every build machine.
class Noise
{
public:
    // Unsigned arithmetic wraps modulo 2^32, here and in next(), which is what makes the sequence
    // identical everywhere.
    explicit Noise (uint32_t seed) : state (seed * 2654435761u + 12345u) {}

    double next()   // -1 .. 1
    {
        // A linear congruential step. The low 8 bits are dropped because they repeat with short
        // periods in such a generator. The remaining 24 bits, 0 to 16777215, map to -1 up to just
        // under 1.
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t state;
};

// RBJ biquad, direct form I.
class Biquad
{
public:
    enum class Type { lowPass, highPass, bandPass };

    Biquad (Type type, double frequency, double q, double rate)
    {
        // Keeps the corner below half the sample rate, where the formulas stop being usable. At
        // 44100 Hz the limit is 19845 Hz. Frequency and q must be above zero.
        const double w = 2.0 * pi * std::min (frequency, rate * 0.45) / rate;
        const double alpha = std::sin (w) / (2.0 * q), c = std::cos (w);
        double b0, b1, b2;

        switch (type)
        {
            case Type::lowPass:  b0 = (1 - c) / 2; b1 = 1 - c;    b2 = (1 - c) / 2; break;
            case Type::highPass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
            // The band-pass form whose gain is 1 at the centre frequency. As the default branch it
            // also ensures that b0 to b2 are set on every path.
            default:             b0 = alpha;       b1 = 0;        b2 = -alpha;      break;
        }

        const double a0 = 1 + alpha;
        // Dividing by a0 once here spares process() the division. k[0] to k[2] weight the inputs,
        // k[3] and k[4] the past outputs, which process() subtracts.
        k[0] = b0 / a0; k[1] = b1 / a0; k[2] = b2 / a0;
        k[3] = -2 * c / a0; k[4] = (1 - alpha) / a0;
    }

    // Call exactly once per sample, in time order, as the result depends on the two previous
    // inputs and outputs. The history starts at zero.
    double process (double x)
    {
        const double y = k[0] * x + k[1] * x1 + k[2] * x2 - k[3] * y1 - k[4] * y2;
        // The older value has to move first: assigning x1 before x2 would lose the previous input.
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }

private:
    double k[5];
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Per-slot variation so that repeated hits do not sound identical.
struct Variation
{
    double pitch, decay, level;
    uint32_t seed;
};

// Slot 0 is the plain sound, and slots outside 0 to 2 are clamped. With a seed of 16 (rock kick)
// the three slots get noise seeds 497, 8416 and 16335.
Variation variationFor (int slot, uint32_t kitSeed)
{
    static const double pitch[] = { 1.0, 1.018, 0.986 };
    static const double decay[] = { 1.0, 0.93, 1.07 };
    static const double level[] = { 1.0, 0.94, 0.97 };
    const int s = std::clamp (slot, 0, 2);
    return { pitch[s], decay[s], level[s], kitSeed * 31u + (uint32_t) s * 7919u + 1u };
}

// Falls to about 0.37 after one decay time and by 60 dB after about 6.9 of them. The decay must
// not be zero.
double envelope (double t, double decay) { return std::exp (-t / decay); }

// A metallic cluster: square-ish partials at inharmonic ratios.
double metallic (double t, double base)
{
    static const double ratios[] = { 1.0, 1.4823, 1.8002, 2.5469, 2.6301, 3.8955 };
    double s = 0.0;

    // Keeping only the sign of each sine makes a square wave. Six values of 1 or -1 divided by 6
    // keep the result within -1 to 1, in steps of a third.
    for (double r : ratios)
        s += std::sin (2.0 * pi * base * r * t) > 0.0 ? 1.0 : -1.0;

    return s / 6.0;
}

// Returns raw samples at no particular level; finish() sets the peak afterwards. Each case chooses
// its own length.
std::vector<double> synthesise (Instrument instrument, const Character& c, const Variation& v)
{
    const double rate = c.sampleRate;
    // One stream serves the whole sample, so the number and order of next() calls in a case are
    // part of its sound.
    Noise noise (v.seed);

    auto buffer = [&] (double seconds) { return std::vector<double> ((size_t) std::lround (seconds * rate)); };

    switch (instrument)
    {
        case Instrument::kick:
        {
            auto out = buffer (0.5);
            const double f0 = c.kickPitch * v.pitch, decay = c.kickDecay * v.decay;
            Biquad clickFilter (Biquad::Type::bandPass, 3500, 0.8, rate);
            double phase = 0.0;

            for (size_t i = 0; i < out.size(); ++i)
            {
                const double t = (double) i / rate;
                const double f = f0 * (1.0 + (c.kickSweep - 1.0) * envelope (t, c.kickPitchDecay));
                // The phase is accumulated because the pitch changes on the way. For the rock kick
                // in slot 0 it starts at 52 * 3.2 = 166.4 Hz, is near 94 Hz after 35 ms and
                // settles at 52 Hz.
                phase += 2.0 * pi * f / rate;
                const double body = std::sin (phase) * envelope (t, decay);
                const double click = clickFilter.process (noise.next()) * envelope (t, 0.004) * c.kickClick * 3.0;
                // tanh limits the sum to -1 to 1 and flattens peaks more as the drive rises. Since
                // finish() rescales the result, drive mainly shapes the tone rather than the peak
                // level.
                out[i] = std::tanh (c.kickDrive * (body + click));
            }
            return out;
        }

        case Instrument::snare:
        {
            auto out = buffer (0.42);
            const double f = c.snareTone * v.pitch;
            Biquad high (Biquad::Type::highPass, c.snareNoiseCutoff, 0.7, rate);
            Biquad low (Biquad::Type::lowPass, 9000, 0.7, rate);

            for (size_t i = 0; i < out.size(); ++i)
            {
                const double t = (double) i / rate;
                // The bend multiplies t inside the sines, so the pitch starts at 1.25 times f,
                // passes f at 10 ms, dips about 3 percent below it and returns to f.
                const double bend = 1.0 + 0.25 * envelope (t, 0.01);
                const double tone = (std::sin (2 * pi * f * bend * t) + 0.5 * std::sin (2 * pi * f * 1.63 * bend * t))
                                  * envelope (t, c.snareToneDecay * v.decay);
                const double wires = low.process (high.process (noise.next()))
                                   * envelope (t, c.snareNoiseDecay * v.decay) * c.snareNoise * 2.0;
                // A second draw from the noise in the same sample. Swapping it with the draw for
                // the wires would change every snare file.
                const double snap = noise.next() * envelope (t, 0.003) * 0.6;
                out[i] = std::tanh (c.snareDrive * (0.8 * tone + wires + snap));
            }
            return out;
        }

        case Instrument::closedHat:
        case Instrument::openHat:
        {
            const bool open = instrument == Instrument::openHat;
            auto out = buffer (open ? 0.75 : 0.16);
            const double decay = (open ? c.openHatDecay : c.hatDecay) * v.decay;
            Biquad high (Biquad::Type::highPass, c.cymbalCutoff * v.pitch, 0.9, rate);
            Biquad band (Biquad::Type::bandPass, 10000, 0.6, rate);

            for (size_t i = 0; i < out.size(); ++i)
            {
                const double t = (double) i / rate;
                const double raw = 0.6 * metallic (t, 410.0 * c.metal * v.pitch) + 0.5 * noise.next();
                // Both filters take the same raw signal and must each run for every sample. There
                // is no tanh here, so the sum may exceed 1 until finish() scales it.
                out[i] = (high.process (raw) + 0.3 * band.process (raw)) * envelope (t, decay);
            }
            return out;
        }

        case Instrument::ride:
        {
            auto out = buffer (1.5);
            const double decay = c.rideDecay * v.decay;
            static const double partials[] = { 1.0, 1.5934, 2.136, 2.7643, 3.4021, 4.181, 5.013, 6.227 };
            const double base = 520.0 * c.metal * v.pitch;
            Biquad high (Biquad::Type::highPass, c.cymbalCutoff * 0.6, 0.7, rate);

            for (size_t i = 0; i < out.size(); ++i)
            {
                const double t = (double) i / rate;
                double bell = 0.0;
                // The offset of k radians stops the partials from all starting at zero together.
                // Weights fall from 1 for the first to 1 / 3.1 for the eighth.
                for (size_t k = 0; k < std::size (partials); ++k)
                    bell += std::sin (2 * pi * base * partials[k] * t + (double) k) / (1.0 + 0.3 * (double) k);

                const double wash = high.process (noise.next()) * 0.35;
                // The bell drops from full to half strength with a 50 ms time constant, which
                // marks the stroke over the steady wash. The common decay is applied on top.
                const double ping = bell * 0.25 * (0.5 + 0.5 * envelope (t, 0.05));
                out[i] = (ping + wash) * envelope (t, decay);
            }
            return out;
        }

        case Instrument::crash:
        {
            auto out = buffer (1.9);
            const double decay = c.crashDecay * v.decay;
            Biquad high (Biquad::Type::highPass, c.cymbalCutoff * 0.5 * v.pitch, 0.7, rate);
            Biquad body (Biquad::Type::bandPass, 5000 * v.pitch, 0.5, rate);

            for (size_t i = 0; i < out.size(); ++i)
            {
                const double t = (double) i / rate;
                const double raw = noise.next() + 0.4 * metallic (t, 330.0 * c.metal * v.pitch);
                // Rises from 0 to about 0.63 in 4 ms, so the crash swells in from silence instead
                // of starting at full level.
                const double bloom = 1.0 - envelope (t, 0.004);
                out[i] = (high.process (raw) + 0.5 * body.process (raw)) * bloom * envelope (t, decay);
            }
            return out;
        }

        case Instrument::highTom:
        case Instrument::floorTom:
        {
            const bool high = instrument == Instrument::highTom;
            auto out = buffer (high ? 0.7 : 0.9);
            const double f0 = (high ? c.highTom : c.floorTom) * v.pitch;
            const double decay = c.tomDecay * v.decay * (high ? 0.85 : 1.15);
            Biquad attackFilter (Biquad::Type::bandPass, f0 * 6.0, 0.9, rate);
            double phase = 0.0;

            for (size_t i = 0; i < out.size(); ++i)
            {
                const double t = (double) i / rate;
                const double f = f0 * (1.0 + 0.35 * envelope (t, 0.03));
                phase += 2.0 * pi * f / rate;
                // The second sine follows the same glide at 1.5 times the pitch. This relies on
                // phase never being wrapped: taking 2 pi off it would shift this sine by 3 pi and
                // flip its sign.
                const double shell = std::sin (phase) + 0.25 * std::sin (1.5 * phase);
                const double stick = attackFilter.process (noise.next()) * envelope (t, 0.01);
                out[i] = std::tanh (1.3 * (shell * envelope (t, decay) + stick));
            }
            return out;
        }
    }

    // Reached only for a value outside the enumerators. finish() accepts the empty result.
    return {};
}

double peakFor (Instrument instrument)
{
    switch (instrument)
    {
        case Instrument::kick:      return 0.9;
        case Instrument::snare:     return 0.85;
        case Instrument::closedHat: return 0.5;
        case Instrument::openHat:   return 0.5;
        case Instrument::ride:      return 0.5;
        case Instrument::crash:     return 0.6;
        default:                    return 0.8;
    }
}

// Normalises to the given peak and lets the last third of the sample die
// away on a half cosine, so that no tail ends abruptly.
void finish (std::vector<double>& samples, double peak)
{
    double largest = 0.0;
    for (double s : samples)
        largest = std::max (largest, std::abs (s));

    // A practically silent buffer becomes exact silence instead of being divided by a value near
    // zero.
    const double scale = largest > 1e-9 ? peak / largest : 0.0;
    // For 24000 samples the fade starts at 16000 and lasts 8000: the gain is 1 at 16000, 0.5 at
    // 20000 and almost 0 at the last sample.
    const size_t fadeStart = samples.size() * 2 / 3;
    const double fadeLength = (double) (samples.size() - fadeStart);

    for (size_t i = 0; i < samples.size(); ++i)
    {
        double s = samples[i] * scale;
        if (i >= fadeStart)
            s *= 0.5 * (1.0 + std::cos (pi * (double) (i - fadeStart) / fadeLength));
        samples[i] = s;
    }
}

bool writeWav24 (const std::string& path, const std::vector<double>& samples, int rate)
{
    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;

    // Bytes are written lowest first by shifting, so the file does not depend on the byte order of
    // the machine.
    auto u32 = [&] (uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc ((int) ((v >> (8 * i)) & 0xff), file); };
    auto u16 = [&] (uint16_t v) { std::fputc (v & 0xff, file); std::fputc ((v >> 8) & 0xff, file); };

    // Three bytes per sample. The 36 in the RIFF size covers "WAVE" (4), the format chunk (24) and
    // the data chunk's header (8), so 24000 samples give 72000 and 72036.
    const auto dataBytes = (uint32_t) (samples.size() * 3);
    std::fwrite ("RIFF", 1, 4, file); u32 (36 + dataBytes);
    std::fwrite ("WAVE", 1, 4, file);
    std::fwrite ("fmt ", 1, 4, file); u32 (16);
    u16 (1); u16 (1); u32 ((uint32_t) rate); u32 ((uint32_t) rate * 3); u16 (3); u16 (24);
    std::fwrite ("data", 1, 4, file); u32 (dataBytes);

    for (double s : samples)
    {
        // Scaling by 8388607 keeps both signs symmetric and within 24 bits. For example, -1.0
        // becomes -8388607, stored as the bytes 01 00 80.
        const auto v = (int32_t) std::lround (std::clamp (s, -1.0, 1.0) * 8388607.0);
        std::fputc (v & 0xff, file);
        std::fputc ((v >> 8) & 0xff, file);
        std::fputc ((v >> 16) & 0xff, file);
    }

    // The error flag must be read before fclose ends the stream's life. fclose comes first in the
    // return so that the file is closed even after a failed write, and its own result catches a
    // failed final flush.
    const bool ok = std::ferror (file) == 0;
    return std::fclose (file) == 0 && ok;
}

struct Recipe
{
    // Points at one of the constant kits above and is not owned. It is null until recipeFor()
    // succeeds, so dereference it only then.
    const Character* character = nullptr;
    Instrument instrument = Instrument::kick;
    uint32_t kitSeed = 0;
    int slot = 0;
};

// "<prefix>0<slot>.wav" -> what to synthesise; false for a name we do not know.
bool recipeFor (const std::string& fileName, Recipe& recipe)
{
    const std::string suffix = ".wav";

    // At least seven characters, which leaves a stem of three or more: a prefix, the '0' and the
    // digit. The indexing from the end below depends on this.
    if (fileName.size() < suffix.size() + 3 || fileName.compare (fileName.size() - 4, 4, suffix) != 0)
        return false;

    const std::string stem = fileName.substr (0, fileName.size() - 4);
    const char slotDigit = stem.back();

    if (slotDigit < '1' || slotDigit > '3' || stem[stem.size() - 2] != '0')
        return false;

    // The digits 1 to 3 become the indices 0 to 2 of variationFor(). "rusty_kick_01.wav" gives
    // slot 0 and the prefix "rusty_kick_". The slot is set before the prefix is known to match, so
    // a false return can leave the recipe partly filled.
    recipe.slot = slotDigit - '1';
    const std::string prefix = stem.substr (0, stem.size() - 2);

    struct Own { const char* name; Instrument instrument; };
    static const Own rockOwn[] = { { "kick_", Instrument::kick }, { "snare_", Instrument::snare },
                                   { "cymbal_candidate_", Instrument::closedHat } };

    for (const auto& own : rockOwn)
    {
        // The whole prefix has to match, so the order of the table entries does not matter and
        // "rusty_kick_" is not taken for "kick_".
        if (prefix == own.name)
        {
            recipe.character = &rock;
            recipe.instrument = own.instrument;
            recipe.kitSeed = 1;
            return true;
        }
    }

    struct Kit { const char* name; const Character* character; uint32_t seed; };
    // Each kit needs its own seed, and 1 is taken by the rock kit. Two kits with the same seed
    // would share noise for the same instrument and slot.
    static const Kit kits[] = { { "rusty_", &acoustic, 2 }, { "xact1_", &metal, 3 }, { "xact3_", &modern, 4 } };
    static const Own instruments[] = { { "kick_", Instrument::kick }, { "snare_", Instrument::snare },
                                       { "hat_", Instrument::closedHat }, { "ride_", Instrument::ride },
                                       { "crash_", Instrument::crash }, { "openhat_", Instrument::openHat },
                                       { "tomhigh_", Instrument::highTom }, { "tomfloor_", Instrument::floorTom } };

    for (const auto& kit : kits)
    {
        for (const auto& inst : instruments)
        {
            if (prefix == std::string (kit.name) + inst.name)
            {
                recipe.character = kit.character;
                recipe.instrument = inst.instrument;
                recipe.kitSeed = kit.seed;
                return true;
            }
        }
    }

    return false;
}
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <output folder> <name>.wav ...\n", argv[0]);
        return 2;
    }

    const std::string folder = argv[1];

    for (int i = 2; i < argc; ++i)
    {
        const std::string name = argv[i];
        Recipe recipe;

        if (! recipeFor (name, recipe))
        {
            std::fprintf (stderr, "drumgen: no recipe for %s\n", name.c_str());
            return 1;
        }

        // The instrument joins the seed so that no two instruments share noise.
        const auto variation = variationFor (recipe.slot, recipe.kitSeed * 16u + (uint32_t) recipe.instrument);
        auto samples = synthesise (recipe.instrument, *recipe.character, variation);
        // The slot's level lowers the target peak, as finish() would undo any level applied
        // earlier. A snare in slot 1 peaks at 0.85 * 0.94 = 0.799.
        finish (samples, peakFor (recipe.instrument) * variation.level);

        // The folder must already exist, as opening the file does not create it. A file of the
        // same name is overwritten.
        if (! writeWav24 (folder + "/" + name, samples, recipe.character->sampleRate))
        {
            std::fprintf (stderr, "drumgen: cannot write %s/%s\n", folder.c_str(), name.c_str());
            return 1;
        }
    }

    return 0;
}
