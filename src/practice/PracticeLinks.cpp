/*
 * Opens the selected song's lesson, tab and PDF links through the hooks and builds their menus.
 * Web addresses must pass isWebPageAddress, and PDFs a chain of file checks, before a hook gets
 * them. An open started by openSongLink ends in startLinkTiming when it succeeds and in a status
 * message when it fails. Menu answers arrive later, so the callbacks hold a weak reference and a
 * song id, and do nothing once the object is gone or another song is selected.
 */
#include "practice/PracticeLinks.h"
#include "practice/BrowserWindow.h"
#include "practice/SearchLinks.h"
#include "practice/WebLoop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace
{
    // Network and user-space file systems: a file there may change or stall
    // between the check and the other program's open.
    bool isRemoteFileSystem (const juce::File& file)
    {
        struct statfs info {};

        // A file system that cannot be queried counts as remote, so isOpenablePdf turns the file
        // down.
        if (::statfs (file.getFullPathName().toRawUTF8(), &info) != 0)
            return true;

        // Where long has 32 bits, 0xFF534D42 is negative in a signed f_type; the unsigned cast
        // lets it match its case.
        switch ((unsigned long) info.f_type)
        {
            case 0x6969UL:        // NFS
            case 0x517BUL:        // SMB
            case 0xFF534D42UL:    // CIFS
            case 0xFE534D42UL:    // SMB2
            case 0x65735546UL:    // FUSE (sshfs, gvfs)
                return true;
            default:
                return false;
        }
    }

    bool startsWithPdfMagic (const juce::File& file)
    {
        // O_NONBLOCK keeps the open from waiting if the path now names a FIFO, and O_NOFOLLOW
        // makes it fail if the last path component is a symbolic link.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);

        if (fd < 0)
            return false;

        struct stat st {};
        char head[5] {};
        // Type, size and bytes are taken from the one open descriptor, so they describe the same
        // file even if the path is replaced meanwhile. A size above 4 means the five magic bytes
        // can be there; a short read also fails.
        const bool ok = ::fstat (fd, &st) == 0 && S_ISREG (st.st_mode) && st.st_size > 4
                         && ::read (fd, head, sizeof (head)) == (ssize_t) sizeof (head)
                         && std::memcmp (head, "%PDF-", 5) == 0;
        ::close (fd);
        return ok;
    }
}

PracticeComponent::Links::Links (PracticeViewModel& m, Hooks h, Actions a) : model (m), hooks (h), actions (std::move (a))
{
}

//==============================================================================
bool PracticeComponent::Links::openWebLink (const juce::String& text)
{
    const auto link = text.trim();

    if (! isWebPageAddress (link) || hooks.openUrl == nullptr)
        return false;

    // Passes the address on as written; the parsing URL constructor would take its query apart
    // into parameters.
    return hooks.openUrl (juce::URL::createWithoutParsing (link));
}

//==============================================================================
bool PracticeComponent::Links::isOpenablePdf (const juce::File& file)
{
    const auto path = file.getFullPathName();

    // Refuses network-style and relative paths before touching the disk, and also the empty path
    // openLocalPdf makes from an entry that is not absolute.
    if (path.startsWith ("//") || path.startsWith ("\\\\") || ! path.startsWithChar ('/'))
        return false;

    struct stat st {};

    // lstat describes the link itself where stat would follow it, so a symbolic link to a PDF is
    // refused here.
    if (::lstat (path.toRawUTF8(), &st) != 0 || S_ISLNK (st.st_mode) || ! S_ISREG (st.st_mode))
        return false;

    // A folder on the way that is a link leads elsewhere than the path says.
    if (char* real = ::realpath (path.toRawUTF8(), nullptr))
    {
        // If /music/tabs links to /data/tabs, then /music/tabs/a.pdf resolves to /data/tabs/a.pdf
        // and is refused. The String holds its own copy, so realpath's buffer can be freed before
        // either return.
        const bool same = juce::String::fromUTF8 (real) == path;
        ::free (real);

        if (! same)
            return false;
    }
    else
    {
        return false;
    }

    // The order matters: the name is checked first, and the file system before the file is opened,
    // because an open on a network mount can stall.
    return file.hasFileExtension ("pdf") && ! isRemoteFileSystem (file) && startsWithPdfMagic (file);
}

bool PracticeComponent::Links::openLocalPdf()
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return false;

    // juce::File expects an absolute path, so any other text becomes an empty File, which
    // isOpenablePdf refuses.
    const juce::File file (song->pdf.startsWithChar ('/') ? song->pdf : juce::String());

    if (song->pdf.isEmpty() || ! isOpenablePdf (file) || hooks.openFile == nullptr || ! hooks.openFile (file))
    {
        model.showStatus (pdfFailedText);
        return false;
    }

    return true;
}

//==============================================================================
bool PracticeComponent::Links::openLink (const juce::String& link, const juce::String& name, bool isLessonSearch)
{
    if (! openWebLink (link))
    {
        model.showStatus (name + " could not be opened.");
        return false;
    }

    // Only the lesson search opens this second window, with title and artist as query parameters;
    // openSongLink passes false for saved links.
    if (isLessonSearch && hooks.openUrlInNewWindow != nullptr)
    {
        const auto* song = model.getSelectedSong();
        const auto page = webLooperPageUrl (juce::URL().withParameter ("title", song->title).withParameter ("artist", song->artist));
        hooks.openUrlInNewWindow (juce::URL::createWithoutParsing (page));
    }

    startLinkTiming();
    return true;
}

// For a tab, a link and a PDF together bring up a menu, one alone opens directly, and neither
// leads to a web search. A lesson ignores the PDF: it is the saved link or a search.
void PracticeComponent::Links::openSongLink (bool isLesson)
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    const auto link = (isLesson ? song->youtubeUrl : song->tabUrl).trim();
    const bool hasPdf = ! isLesson && song->pdf.isNotEmpty();

    if (! isLesson && link.isNotEmpty() && hasPdf)
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Open tab link");
        menu.addItem (2, "Open " + juce::File (song->pdf).getFileName());

        juce::Component* target = actions.tabMenuTarget != nullptr ? actions.tabMenuTarget() : nullptr;
        juce::WeakReference<Links> weakThis (this);
        const auto songId = song->id;

        // The link is the copy taken when the menu opened, while openLocalPdf reads the song's
        // path when the choice is made. Dismissing the menu gives 0, which matches neither branch.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target), [weakThis, songId, link] (int result)
        {
            auto* self = weakThis.get();

            if (self == nullptr || self->model.getSelectedSong() == nullptr || self->model.getSelectedSong()->id != songId)
                return;

            if (result == 2)
            {
                if (self->openLocalPdf())
                    self->startLinkTiming();
            }
            else if (result == 1)
            {
                self->openLink (link, "Tab / Sheet URL", false);
            }
        });
        return;
    }

    if (! isLesson && link.isEmpty() && hasPdf)
    {
        if (openLocalPdf())
            startLinkTiming();

        return;
    }

    const juce::String name (isLesson ? "YouTube URL" : "Tab / Sheet URL");

    if (link.isNotEmpty())
    {
        // Tested before openLink to give a more exact message: "example.com/tab" stops here
        // instead of failing as "could not be opened".
        if (! link.startsWithIgnoreCase ("https://") && ! link.startsWithIgnoreCase ("http://"))
        {
            model.showStatus (name + " must start with http:// or https://");
            return;
        }

        openLink (link, name, false);
        return;
    }

    // The trim drops the space left by an empty artist: title "Intro" alone searches for "Intro
    // guitar tabs".
    const auto query = (song->title + " " + song->artist).trim();
    const auto search = isLesson ? videoSearchAddress (query + " guitar live tab") : webSearchAddress (query + " guitar tabs");
    openLink (search, name, isLesson);
}

//==============================================================================
juce::PopupMenu PracticeComponent::Links::buildLinkMenu (int kind) const
{
    juce::PopupMenu menu;
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return menu;

    if (kind == 0)
    {
        menu.addItem (1, "Remove lesson link", song->youtubeUrl.isNotEmpty());

        if (! song->webLoops.empty() && actions.addWebLoopMenu != nullptr)
            actions.addWebLoopMenu (menu, song->id);
    }
    else if (kind == 1)
    {
        menu.addItem (2, "Remove tab link", song->tabUrl.isNotEmpty());

        if (! model.isManagerVisible())
            menu.addItem (3, "Remove tab / PDF file", song->pdf.isNotEmpty());
    }
    else
    {
        menu.addItem (3, "Remove tab / PDF file", song->pdf.isNotEmpty());
    }

    return menu;
}

void PracticeComponent::Links::showLinkMenu (int kind, juce::Component& target)
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    juce::WeakReference<Links> weakThis (this);
    const auto songId = song->id;

    buildLinkMenu (kind).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), [weakThis, songId] (int result)
    {
        auto* self = weakThis.get();

        if (self == nullptr || self->model.getSelectedSong() == nullptr || self->model.getSelectedSong()->id != songId)
            return;

        const auto& actions = self->actions;

        // The argument tells the two links apart: true for the lesson link (1), false for the tab
        // link (2).
        if ((result == 1 || result == 2) && actions.removeWebLink != nullptr)
            actions.removeWebLink (result == 1);
        else if (result == 3 && actions.removeLocalPdf != nullptr)
            actions.removeLocalPdf();
        else if (result > 5000 && actions.handleWebLoopMenuResult != nullptr)
            actions.handleWebLoopMenuResult (result, songId);
    });
}

void PracticeComponent::Links::startLinkTiming()
{
    if (actions.startLinkTiming != nullptr)
        actions.startLinkTiming();
}
