/*
 * Drives the shell's file open and save dialogs. Each picker creates its COM dialog and sets its
 * options. It then passes the dialog to show, which installs the filters and default extension,
 * shows the dialog modally and turns the chosen item into a file-system path. FilterSpecs owns the
 * wide strings its entries point into and lives for the whole of show. Any COM failure, cancel
 * included, gives no path.
 */
#include "win32/file_dialogs.h"

#include <shobjidl.h>

#include <vector>

#include "win32/wide_text.h"

namespace quillmere::win32 {

namespace {

// The filters as the dialog takes them: a name and "*.md;*.markdown;*.txt".
struct FilterSpecs {
    std::vector<std::wstring> names;
    std::vector<std::wstring> patterns;
    std::vector<COMDLG_FILTERSPEC> specs;

    explicit FilterSpecs(const std::vector<FileFilter>& filters) {
        for (const FileFilter& filter : filters) {
            std::wstring pattern;
            for (const std::string& extension : filter.extensions) {
                // Extensions {"md","txt"} give "*.md;*.txt"; a filter with no extensions gets an
                // empty pattern.
                pattern += (pattern.empty() ? L"*." : L";*.") + to_wide(extension);
            }
            names.push_back(to_wide(filter.name));
            patterns.push_back(std::move(pattern));
        }
        // Pointers are taken only once both vectors are complete, since growing a vector could
        // move the strings they point into.
        for (std::size_t i = 0; i < names.size(); ++i) specs.push_back({names[i].c_str(), patterns[i].c_str()});
    }
};

std::wstring last_component(const std::string& path) {
    const std::wstring wide = to_wide(path);
    const auto separator = wide.find_last_of(L"\\/");
    // "C:\notes\a.md" and "docs/a.md" both give "a.md"; a path with no separator comes back whole.
    return separator == std::wstring::npos ? wide : wide.substr(separator + 1);
}

// Shows a prepared dialog and answers its result's file-system path.
std::optional<std::string> show(IFileDialog* dialog, HWND owner, const std::vector<FileFilter>& filters,
                                const std::string& default_extension) {
    const FilterSpecs specs(filters);
    if (!specs.specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.specs.size()), specs.specs.data());
    if (!default_extension.empty()) dialog->SetDefaultExtension(to_wide(default_extension).c_str());
    if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled (or no dialog)
    IShellItem* item = nullptr;
    if (FAILED(dialog->GetResult(&item))) return std::nullopt;
    LPWSTR path = nullptr;
    // SIGDN_FILESYSPATH fails for items outside the file system, and such an item counts as no
    // choice.
    const HRESULT named = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    // The item is released before the check, so neither outcome keeps it.
    item->Release();
    if (FAILED(named)) return std::nullopt;
    return take_co_task_string(path);
}

std::string first_extension(const std::vector<FileFilter>& filters) {
    // The open dialog's default extension is the first filter's first extension, or none.
    return filters.empty() || filters.front().extensions.empty() ? "" : filters.front().extensions.front();
}

}  // namespace

std::optional<std::string> pick_open_path(HWND owner, const OpenDialog& dialog) {
    IFileOpenDialog* chooser = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&chooser)))) {
        return std::nullopt;
    }
    auto path = show(chooser, owner, dialog.filters, first_extension(dialog.filters));
    chooser->Release();
    return path;
}

std::optional<std::string> pick_save_path(HWND owner, const SaveDialog& dialog) {
    IFileSaveDialog* chooser = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&chooser)))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    // Keeps the dialog's own options and adds the overwrite prompt.
    chooser->GetOptions(&options);
    chooser->SetOptions(options | FOS_OVERWRITEPROMPT);
    if (!dialog.file_name.empty()) chooser->SetFileName(last_component(dialog.file_name).c_str());
    auto path = show(chooser, owner, dialog.filters, dialog.default_extension);
    chooser->Release();
    return path;
}

}  // namespace quillmere::win32
