// The names in the setup's source folders (and in the install folder's),
// each folder read with a single directory search. Placement looks a plain manifest name up here instead
// of searching the folder once for every name: under Wine that search
// costs about as much as copying a 16 KB file.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// What a directory search reports of one entry.
struct ListedFile {
    std::string name;  // its spelling on disk
    bool isFolder = false;
    DWORD attributes = 0;
    ULONGLONG size = 0;
    FILETIME written = {0, 0};
};

class SourceListing {
public:
    // As Find, with all a search reports of the entry.
    bool Look(const std::string& folder, const std::string& name, ListedFile* found);

    // The entry that a directory search for name (no wildcard, no folder
    // part) in folder (a full path without a trailing backslash) would
    // report, as the folder stood when it was first listed: its spelling
    // on disk, whether it is a folder and its size. False when the listing can't
    // answer: the folder can't be listed, the name isn't in it, the name or
    // the folder isn't text in the ANSI code page, or the name matches
    // more than one entry (a case-sensitive file system may hold "a.txt"
    // and "A.TXT"). The caller then searches as usual, so names made after
    // the listing, short (8.3) names and names with trailing dots are
    // still found.
    bool Find(const std::string& folder, const std::string& name, std::string* spelling,
              bool* isFolder, ULONGLONG* size = nullptr);

private:
    struct Entry {
        std::wstring key;  // the name in upper case, as the file system compares names
        ListedFile file;
        bool ambiguous;
    };
    struct Folder {
        std::wstring key;
        std::vector<Entry> entries;  // sorted by key
    };

    // The listing of folder, whose upper-case form is key; read on first use.
    const Folder& Listed(const std::string& folder, const std::wstring& key);

    std::vector<Folder> m_folders;
};
