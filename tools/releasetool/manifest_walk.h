// Following an install manifest line by line as the program reads and
// carries it out on a fresh install, against a stand-in of the install
// folder: what each entry would do, and where it would fail or do other than
// it seems to.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "install_stand_in.h"
#include "release_report.h"
#include "log/install_log.h"

namespace reltool {

class ManifestWalk {
public:
    // release: the resolved release folder. Findings and plan steps go to
    // report.
    ManifestWalk(const std::string& release, InstallStandIn* install, ReleaseReport* report);

    // Reads the manifest at manifestPath with the program's reader and
    // follows every line.
    void Run(const std::string& manifestPath);

    // Whether the files the rest of the program relies on are placed by
    // entries that apply everywhere; after Run.
    void CheckRequiredFiles();

private:
    struct Placed {
        int line;
        bool always;  // by an entry that applies on every machine
        std::string condition;
    };
    struct Deletion {
        int line;
        std::string searchFolder;  // resolved, as removal searches it
        std::string mask;
    };
    struct FolderEntry {
        int line;
        std::string key;
        std::string name;  // below the install folder
    };

    void Error(int line, const std::string& text);
    void Warning(int line, const std::string& text);
    void Plan(PlanStep::Kind kind, int line, const std::string& from, const std::string& to,
              const std::string& condition = std::string());

    void Survey(LogText* manifest);
    void FollowPiece(int line, const char* text, bool startsLine);
    void CopyEntry(int line, const std::string& argument, const std::string& condition);
    void PlainCopy(int line, const std::string& pattern, const std::string& condition);
    void RenameCopy(int line, const std::string& source, const std::string& target,
                    const std::string& condition);
    void MakeFolder(int line, const std::string& argument);
    void DeletionEntry(int line, const char* text, const char* prefix);
    void CheckDeletions();
    void CheckFolderRemoval();
    bool ClosesSubfolders(const std::string& folderKey, int earlierLine) const;

    void Refused(int line, const std::string& name, bool inRelease);
    void TooLongInRelease(int line, const std::string& written);
    void TooLongInInstall(int line, const std::string& written);
    bool TargetFolderThere(int line, const std::string& folder);
    bool Place(int line, const std::string& source, const std::string& target, const std::string& condition);
    std::string BelowRelease(const std::string& path) const;

    const std::string m_release;
    InstallStandIn* const m_install;
    ReleaseReport* const m_report;

    bool m_repeat = false;  // the entry at hand repeats an earlier one, as told
    std::map<std::string, int> m_makeDirLines;  // folder key -> first "Make Dir: " line
    std::map<std::string, int> m_entries;       // exact entry text -> first line
    std::map<std::string, int> m_madeFolders;   // folder key -> line that made it
    std::map<std::string, Placed> m_placed;     // file key -> last line that placed it
    std::vector<Deletion> m_deletions;          // "File Del: " entries
    std::vector<FolderEntry> m_folderEntries;   // "Make Dir: " entries inside the install folder
};

}  // namespace reltool
