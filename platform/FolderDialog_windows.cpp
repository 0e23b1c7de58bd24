/*
 * Shows the system's folder picker and hands the result to a callback. FolderDialog::open stores
 * the request in a Session shared by Native and a posted lambda; the lambda runs showModal, where
 * CentreOnOwner places the window, and then calls back. The Session outlives the FolderDialog
 * while the picker is up, and its abandoned flag is how destruction or a newer request withdraws
 * it. The Session has no lock, so open and the destructor must be called on the message thread.
 */
#include "platform/FolderDialog.h"

#include <shobjidl.h>
#include <windows.h>

// JUCE's asynchronous chooser on Windows shows its dialog with no owner, at the
// screen's corner, and a click on the installer then hides it. This one is the
// system's folder dialog with the installer's top-level window as its owner:
// modal to that window, centred over it and kept above it. It is shown from a
// posted message, so the click that asked for it returns first.

namespace
{
// One request. Each call of open makes a new one, so abandoning an old request cannot cancel its
// successor.
struct Session
{
    juce::String title;
    juce::File startingFolder;
    FolderDialog::Completion onChosen;
    // Borrowed: showModal owns the reference and clears this pointer before releasing it.
    IFileDialog* shown = nullptr; // while its modal loop runs
    bool abandoned = false;

    // Before the dialog is up the flag is enough, since the posted message checks it. During Show,
    // Close makes Show return the cancelled code, so showModal unwinds just as when the user
    // cancels.
    void abandon()
    {
        abandoned = true;

        if (shown != nullptr)
            shown->Close (HRESULT_FROM_WIN32 (ERROR_CANCELLED));
    }
};

// Puts the dialog's window in the middle of its owner's once, when it first reports itself.
class CentreOnOwner final : public IFileDialogEvents
{
public:
    explicit CentreOnOwner (HWND ownerWindow) : owner (ownerWindow) {}
    virtual ~CentreOnOwner() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface (REFIID id, void** result) override
    {
        if (result == nullptr)
            return E_POINTER;

        if (id == IID_IUnknown || id == IID_IFileDialogEvents)
        {
            *result = static_cast<IFileDialogEvents*> (this);
            AddRef();
            return S_OK;
        }

        *result = nullptr;
        return E_NOINTERFACE;
    }

    // The count starts at 1 and deletes nothing at 0, so showModal has to unadvise before the
    // object leaves its scope.
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG) ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG) --references; } // lives on the stack of its caller

    HRESULT STDMETHODCALLTYPE OnFileOk (IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFolderChanging (IFileDialog*, IShellItem*) override { return S_OK; }
    // Folder, selection and type changes serve only as moments at which the dialog may already
    // have a window to move.
    HRESULT STDMETHODCALLTYPE OnFolderChange (IFileDialog* dialog) override { return centre (dialog); }
    HRESULT STDMETHODCALLTYPE OnSelectionChange (IFileDialog* dialog) override { return centre (dialog); }
    HRESULT STDMETHODCALLTYPE OnShareViolation (IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnTypeChange (IFileDialog* dialog) override { return centre (dialog); }
    HRESULT STDMETHODCALLTYPE OnOverwrite (IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override { return S_OK; }

private:
    // An event that comes before the window can be found leaves centred false, so the next one
    // tries again. Once placed, the dialog stays where the user drags it.
    HRESULT centre (IFileDialog* dialog)
    {
        if (centred || owner == nullptr || dialog == nullptr)
            return S_OK;

        IOleWindow* window = nullptr;
        HWND dialogWindow = nullptr;

        if (SUCCEEDED (dialog->QueryInterface (IID_IOleWindow, reinterpret_cast<void**> (&window))) && window != nullptr)
        {
            window->GetWindow (&dialogWindow);
            window->Release();
        }

        RECT ownerRect {}, dialogRect {};

        if (dialogWindow != nullptr && GetWindowRect (owner, &ownerRect) && GetWindowRect (dialogWindow, &dialogRect))
        {
            const auto width = dialogRect.right - dialogRect.left;
            const auto height = dialogRect.bottom - dialogRect.top;
            // An owner from 100 to 900 and a dialog 600 wide give x = (100 + 900 - 600) / 2 = 200,
            // which leaves 100 on each side.
            auto x = (ownerRect.left + ownerRect.right - width) / 2;
            auto y = (ownerRect.top + ownerRect.bottom - height) / 2;

            // Kept inside the owner's monitor, so the dialog's buttons stay reachable.
            MONITORINFO monitor {};
            monitor.cbSize = sizeof (monitor);

            if (GetMonitorInfoW (MonitorFromWindow (owner, MONITOR_DEFAULTTONEAREST), &monitor))
            {
                // With a work area from 0 to 1920 and a width of 600, x is held between 0 and
                // 1320. For a dialog wider than the work area, jmax raises the upper limit to the
                // left edge, so the range stays valid and the dialog starts there.
                x = juce::jlimit ((int) monitor.rcWork.left, juce::jmax ((int) monitor.rcWork.left, (int) monitor.rcWork.right - (int) width), (int) x);
                y = juce::jlimit ((int) monitor.rcWork.top, juce::jmax ((int) monitor.rcWork.top, (int) monitor.rcWork.bottom - (int) height), (int) y);
            }

            SetWindowPos (dialogWindow, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            centred = true;
        }

        return S_OK;
    }

    HWND owner;
    long references = 1;
    bool centred = false;
};

// The peer's window may itself be a child, and GA_ROOT climbs to the window that has to be
// disabled. Null, when there is no component or peer, means a dialog without owner or centring.
HWND topLevelWindowOf (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    auto* peer = component->getTopLevelComponent()->getPeer();
    auto window = peer != nullptr ? static_cast<HWND> (peer->getNativeHandle()) : nullptr;
    return window != nullptr ? GetAncestor (window, GA_ROOT) : nullptr;
}

// Runs the dialog to its end; the chosen folder, or File() when cancelled or when it could not open.
juce::File showModal (Session& session, HWND ownerWindow)
{
    // S_FALSE, for a thread already initialised, counts as success and needs its CoUninitialize
    // too; a failure, such as a different threading model, must not be balanced.
    const auto com = CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    juce::File chosen;
    IFileOpenDialog* dialog = nullptr;

    if (SUCCEEDED (CoCreateInstance (CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog, reinterpret_cast<void**> (&dialog)))
        && dialog != nullptr)
    {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions (&options);
        // Added to the defaults rather than replacing them. FOS_FORCEFILESYSTEM limits the choice
        // to items with a file system path, which is read below, and FOS_NOCHANGEDIR keeps the
        // process's working directory.
        dialog->SetOptions (options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
        dialog->SetTitle (session.title.toWideCharPointer());

        if (session.startingFolder.isDirectory())
        {
            IShellItem* folder = nullptr;

            if (SUCCEEDED (SHCreateItemFromParsingName (session.startingFolder.getFullPathName().toWideCharPointer(), nullptr, IID_IShellItem, reinterpret_cast<void**> (&folder)))
                && folder != nullptr)
            {
                dialog->SetFolder (folder);
                folder->Release();
            }
        }

        CentreOnOwner events (ownerWindow);
        DWORD cookie = 0;
        const auto advised = SUCCEEDED (dialog->Advise (&events, &cookie));

        // Set only around Show, which pumps messages: abandon can run inside that call and needs
        // the pointer.
        session.shown = dialog;
        const auto result = dialog->Show (ownerWindow);
        session.shown = nullptr;

        if (advised)
            dialog->Unadvise (cookie);

        IShellItem* item = nullptr;

        if (SUCCEEDED (result) && SUCCEEDED (dialog->GetResult (&item)) && item != nullptr)
        {
            // The path is allocated for the caller, so it is copied into chosen and then freed.
            PWSTR path = nullptr;

            if (SUCCEEDED (item->GetDisplayName (SIGDN_FILESYSPATH, &path)) && path != nullptr)
            {
                chosen = juce::File (juce::String (path));
                CoTaskMemFree (path);
            }

            item->Release();
        }

        // The last use of COM here, ahead of CoUninitialize.
        dialog->Release();
    }

    if (SUCCEEDED (com))
        CoUninitialize();

    return chosen;
}
} // namespace

struct FolderDialog::Native
{
    explicit Native (juce::Component& c) : owner (&c) {}

    // Becomes null when the component is deleted, which can happen before the posted message runs.
    juce::Component::SafePointer<juce::Component> owner;
    std::shared_ptr<Session> current;
};

FolderDialog::FolderDialog (juce::Component& owner)
    : native (std::make_unique<Native> (owner))
{
}

FolderDialog::~FolderDialog()
{
    if (native->current != nullptr)
        native->current->abandon();
}

void FolderDialog::open (const juce::String& title, const juce::File& startingFolder, Completion onChosen)
{
    if (native->current != nullptr)
        native->current->abandon();

    auto session = std::make_shared<Session>();
    session->title = title;
    session->startingFolder = startingFolder;
    session->onChosen = std::move (onChosen);
    // A finished session stays here; abandoning it later only sets its flag, because shown is null
    // again.
    native->current = session;

    juce::MessageManager::callAsync ([session, owner = native->owner]
                                     {
                                         // Covers a request withdrawn, or a component deleted,
                                         // between open and this message.
                                         if (session->abandoned || owner == nullptr)
                                             return;

                                         const auto chosen = showModal (*session, topLevelWindowOf (owner.getComponent()));

                                         // The panel may have gone, or asked again, while the dialog was open.
                                         if (! session->abandoned && session->onChosen)
                                             session->onChosen (chosen); });
}
