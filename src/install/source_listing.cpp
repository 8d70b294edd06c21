/*
 * Answers name look-ups from memory: the first look-up in a folder runs one directory search and
 * keeps the entries sorted by case-folded key, and later ones binary-search that list. Find
 * narrows Look's answer, and Look gets its list from Listed. A kept list is not refreshed while
 * the object lives.
 */
#include "install/source_listing.h"

#include <algorithm>

#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/wide_text.h"

namespace {

struct ByKey {
    template <typename Entry>
    bool operator()(const Entry& a, const Entry& b) const { return a.key < b.key; }
    template <typename Entry>
    bool operator()(const Entry& a, const std::wstring& key) const { return a.key < key; }
};

}  // namespace

// The reference points into m_folders, so a later call that adds another folder may invalidate it.
const SourceListing::Folder& SourceListing::Listed(const std::string& folder,
                                                   const std::wstring& key) {
    for (const Folder& listed : m_folders)
        if (listed.key == key) return listed;

    // A folder that can't be listed is remembered empty: every look-up in
    // it goes to the caller's own search.
    m_folders.push_back(Folder{key, {}});
    Folder& listing = m_folders.back();
    WIN32_FIND_DATAW found;
    platform::FindHandle search(FindFirstFileW(platform::Wide(folder + "\\*").c_str(), &found));
    if (!search) return listing;
    do {
        // The high half is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined; high 1 and low 5 give 4294967301.
        Entry entry{std::wstring(),
                    ListedFile{platform::Narrow(found.cFileName),
                               (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                               found.dwFileAttributes,
                               (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
                               found.ftLastWriteTime},
                    false};
        if (entry.file.name == "." || entry.file.name == ".." ||
            !platform::CaseFoldedName(entry.file.name, &entry.key))
            continue;
        listing.entries.push_back(std::move(entry));
    } while (FindNextFileW(search.get(), &found));

    std::sort(listing.entries.begin(), listing.entries.end(), ByKey());
    // Sorting puts equal keys side by side, so comparing neighbours marks a whole run: of three
    // equal keys, the pairs 0-1 and 1-2 mark all three.
    for (size_t i = 1; i < listing.entries.size(); ++i) {
        if (listing.entries[i].key == listing.entries[i - 1].key)
            listing.entries[i].ambiguous = listing.entries[i - 1].ambiguous = true;
    }
    return listing;
}

bool SourceListing::Look(const std::string& folder, const std::string& name, ListedFile* found) {
    std::wstring folderKey;
    std::wstring key;
    if (!platform::CaseFoldedName(folder, &folderKey) || !platform::CaseFoldedName(name, &key))
        return false;
    const Folder& listing = Listed(folder, folderKey);
    const auto at = std::lower_bound(listing.entries.begin(), listing.entries.end(), key, ByKey());
    // lower_bound may stop at the next greater key, hence the equality test.
    if (at == listing.entries.end() || at->key != key || at->ambiguous) return false;
    *found = at->file;
    return true;
}

bool SourceListing::Find(const std::string& folder, const std::string& name, std::string* spelling,
                         bool* isFolder, ULONGLONG* size) {
    ListedFile found;
    // On false, the caller's outputs stay untouched.
    if (!Look(folder, name, &found)) return false;
    *spelling = found.name;
    *isFolder = found.isFolder;
    if (size != nullptr) *size = found.size;
    return true;
}
