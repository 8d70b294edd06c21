#include "release_check.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "app/product.h"
#include "entry_spelling.h"
#include "log/install_log.h"
#include "manifest_bytes.h"
#include "path_containment.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "release_files.h"
#include "scratch_folder.h"

namespace reltool {

namespace {

using platform::JoinPath;

// A name as messages show it: quoted, and a very long one cut short.
std::string Quoted(const std::string& text) {
    constexpr size_t kLongest = 64;
    if (text.size() <= kLongest) return "\"" + text + "\"";
    return "\"" + text.substr(0, kLongest - 4) + "...\"";
}

std::string LineRef(int line) { return "line " + std::to_string(line); }

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A key under which one file or folder is known however its path is spelt.
std::string PathKey(const std::string& path) { return platform::LowerAscii(ResolvedPath(path)); }

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Characters that no file or folder name holds; "\" and "/" separate folders.
bool HoldsBadNameCharacter(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || strchr("<>:\"|?*", c) != nullptr) return true;
    return false;
}

const char kRemark[] = " | ";

// The prefix of the entry that text is, or null.
const char* EntryKind(const char* text) {
    static const char* const kKinds[] = {
        logentry::kFileCopy, logentry::kFileCopyX64, logentry::kFileCopyInd, logentry::kFileOverwrite,
        logentry::kFileDel,  logentry::kMakeDir,     logentry::kMadeDir,     logentry::kShellLink,
    };
    for (const char* prefix : kKinds)
        if (EntryArgument(text, prefix) != nullptr) return prefix;
    return nullptr;
}

// Whether a later piece of a long line holds anything but the bytes of 32
// or less that reading cuts.
bool HasVisibleByte(const char* text) {
    for (; *text != '\0'; ++text)
        if (static_cast<unsigned char>(*text) > 32) return true;
    return false;
}

class ReleaseCheck {
public:
    ReleaseCheck(const std::string& release, const std::string& installFolder, ReleaseReport* report)
        : m_release(release), m_root(installFolder), m_report(report) {}

    // Follows the manifest line by line.
    void Run(const std::string& manifestPath);
    // What the whole manifest must place; after Run.
    void CheckRequiredFiles();

private:
    struct Placed {
        int line;
        bool always;  // by an entry that applies on every machine
        std::string condition;
    };
    struct Deletion {
        int line;
        std::string name;
    };

    void Error(int line, const std::string& text) { m_report->findings.push_back({line, true, text}); }
    void Warning(int line, const std::string& text) { m_report->findings.push_back({line, false, text}); }
    void Plan(PlanStep::Kind kind, int line, const std::string& from, const std::string& to,
              const std::string& condition = std::string()) {
        m_report->plan.push_back({kind, line, from, to, condition});
    }

    void Survey(FILE* manifest);
    void CheckPiece(int line, const char* text, bool startsLine);
    void CopyEntry(int line, const std::string& argument, const std::string& condition);
    void PlainCopy(int line, const std::string& pattern, const std::string& condition);
    void RenameCopy(int line, const std::string& source, const std::string& target,
                    const std::string& condition);
    void MakeFolder(int line, const std::string& argument);
    void DeletionEntry(int line, const char* text, const char* prefix);
    void CheckDeletions();

    bool Inside(int line, const std::string& written, const std::string& path, const std::string& folder,
                const char* folderName);
    bool FitsBelowDefaultFolder(int line, const std::string& target);
    bool InstallFolderThere(int line, const std::string& consequence);
    bool TargetFolderThere(int line, const std::string& folder);
    bool Place(int line, const std::string& source, const std::string& target,
               const std::string& condition);
    std::string BelowRoot(const std::string& path) const { return PathBelow(path, m_root); }
    std::string BelowRelease(const std::string& path) const { return PathBelow(path, m_release); }

    const std::string m_release;
    const std::string m_root;  // stands in for the install folder; made by the first copy
    ReleaseReport* const m_report;

    bool m_repeat = false;  // the entry at hand repeats an earlier one, as told
    int m_rootLine = 0;     // the entry that made the install folder
    std::string m_rootCondition;
    int m_firstPlainCopyLine = 0;
    std::map<std::string, int> m_makeDirLines;  // folder key -> first "Make Dir: " line
    std::map<std::string, int> m_entries;       // exact entry text -> first line
    std::map<std::string, int> m_madeFolders;   // folder key -> line that made it
    std::map<std::string, Placed> m_placed;     // file key -> last line that placed it
    std::vector<Deletion> m_deletions;          // "File Del: " entries
};

void ReleaseCheck::Run(const std::string& manifestPath) {
    LogFile manifest = OpenLogForReading(manifestPath);
    if (!manifest) {
        Error(0, "the install manifest TavUnInst.log can't be read");
        return;
    }
    Survey(manifest.get());
    rewind(manifest.get());

    char piece[kLogLineBufferSize];
    bool lineEnded = true;
    bool startsLine = true;
    int line = 1;
    size_t lineFindings = 0;  // where the findings of this line begin
    bool lineIsEntry = false;
    bool toldLong = false;
    while (ReadLogLine(manifest.get(), piece, &lineEnded)) {
        if (startsLine) {
            lineFindings = m_report->findings.size();
            lineIsEntry = EntryKind(piece) != nullptr;
            toldLong = false;
        } else if (!toldLong && HasVisibleByte(piece) && (lineIsEntry || EntryKind(piece) != nullptr)) {
            // Told first: it explains what the line's other findings say.
            m_report->findings.insert(
                m_report->findings.begin() + lineFindings,
                Finding{line, true,
                        "is longer than " + std::to_string(kLogLineBufferSize - 1) +
                            " characters: the program reads it in pieces of " +
                            std::to_string(kLogLineBufferSize - 1) +
                            ", so the entry is cut short and the rest is read as a line of its own"});
            toldLong = true;
        }
        CheckPiece(line, piece, startsLine);
        startsLine = lineEnded;
        if (lineEnded) ++line;
    }
    CheckDeletions();
}

// What later lines make: the hints of the messages of earlier lines.
void ReleaseCheck::Survey(FILE* manifest) {
    char piece[kLogLineBufferSize];
    bool lineEnded = true;
    int line = 1;
    while (ReadLogLine(manifest, piece, &lineEnded)) {
        std::string source, target;
        if (const char* folder = EntryArgument(piece, logentry::kMakeDir)) {
            m_makeDirLines.emplace(PathKey(JoinPath(m_root, folder)), line);
        } else if (const char* argument = EntryArgument(piece, logentry::kFileCopy)) {
            if (m_firstPlainCopyLine == 0 && !SplitRename(argument, &source, &target))
                m_firstPlainCopyLine = line;
        }
        if (lineEnded) ++line;
    }
}

void ReleaseCheck::CheckPiece(int line, const char* text, bool startsLine) {
    const char* kind = EntryKind(text);
    const char* argument = kind != nullptr ? EntryArgument(text, kind) : nullptr;
    if (kind == nullptr) {
        // A later piece of a long line is reported with the line itself.
        const std::string why = startsLine ? WhyNotAnEntry(text) : std::string();
        if (!why.empty()) Error(line, "not an entry, so the program passes over this line: " + why);
        return;
    }

    // A repeated entry is still followed: what failed before may work now.
    const auto earlier = m_entries.emplace(text, line);
    m_repeat = !earlier.second;
    if (m_repeat) Warning(line, "repeats the entry of " + LineRef(earlier.first->second));

    if (kind == logentry::kFileCopy) {
        CopyEntry(line, argument, std::string());
    } else if (kind == logentry::kFileCopyX64) {
        CopyEntry(line, argument, "only on 64-bit Windows");
    } else if (kind == logentry::kFileCopyInd) {
        CopyEntry(line, argument, "only where Windows can't load " + LibraryName(argument));
    } else if (kind == logentry::kMakeDir) {
        MakeFolder(line, argument);
    } else if (kind == logentry::kFileDel || kind == logentry::kFileOverwrite) {
        DeletionEntry(line, text, kind);
    } else if (kind == logentry::kMadeDir) {
        Error(line, "\"Made Dir: \" entries are written by the installer, not for a manifest: removal "
                    "would remove the folder " + Quoted(argument) + " and every empty folder above it");
    } else {
        Error(line, "\"Shell Link: \" entries are written by the installer, not for a manifest: removal "
                    "would delete " + Quoted(argument) +
                    ", and a re-install may take its folder for the program group");
    }
}

void ReleaseCheck::CopyEntry(int line, const std::string& argument, const std::string& condition) {
    if (argument.find(kRemark) != std::string::npos) {
        Error(line, "text after \" | \" is a remark only when removing: placement takes " +
                        Quoted(argument) + " as it stands and copies nothing");
        return;
    }
    std::string source, target;
    if (SplitRename(argument, &source, &target))
        RenameCopy(line, source, target, condition);
    else
        PlainCopy(line, argument, condition);
}

// As CopyMatching does: every match of the pattern, from the pattern's
// folder (before its last "\") to the same folder below the install folder,
// stopping at the first copy that fails.
void ReleaseCheck::PlainCopy(int line, const std::string& pattern, const std::string& condition) {
    const std::string searchPath = platform::WithSeparator(m_release) + pattern;
    if (!Inside(line, pattern, searchPath, m_release, "the release folder")) return;
    if (!Inside(line, pattern, JoinPath(m_root, pattern), m_root, "the install folder")) return;

    WIN32_FIND_DATAA found;
    platform::FindHandle search;
    if (platform::FitsPathBuffer(searchPath)) search.reset(FindFirstFileA(searchPath.c_str(), &found));
    if (!search) {
        std::string text = Quoted(pattern) + " matches no file in the release folder: nothing is copied";
        if (pattern[0] == ' ') text += " (the name begins with a space)";
        Error(line, text);
        return;
    }
    // An entry that applies everywhere makes the folder everywhere, also
    // where an earlier conditional one made it already.
    if (!IsFolder(m_root) || (!m_rootCondition.empty() && condition.empty())) {
        CreateDirectoryA(m_root.c_str(), nullptr);
        m_rootLine = line;
        m_rootCondition = condition;
        Plan(PlanStep::kMakeInstallFolder, line, std::string(), std::string(), condition);
    }

    std::string copyFrom = m_release;
    std::string copyTo = m_root;
    std::string subfolder;
    if (SplitPatternFolder(pattern, &subfolder)) {
        copyFrom = searchPath.substr(0, searchPath.rfind('\\'));
        copyTo = JoinPath(m_root, subfolder);
    }
    if (!TargetFolderThere(line, copyTo)) return;

    // FindFirstFileA takes "/" as a separator too, placement doesn't.
    const std::string matchFolder = platform::FolderPartWithSeparator(searchPath);
    bool toldOtherFile = false;
    do {
        if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
        const std::string source = JoinPath(copyFrom, found.cFileName);
        const std::string match = matchFolder + found.cFileName;
        if (PathKey(source) != PathKey(match)) {
            if (!platform::PathExists(source)) {
                Error(line, "placement looks for the match " + Quoted(BelowRelease(match)) + " as " +
                                Quoted(BelowRelease(source)) +
                                ", which isn't there, and copies nothing: only \"\\\" separates a "
                                "pattern's folder");
                return;
            }
            if (!toldOtherFile)
                Error(line, "placement copies " + Quoted(BelowRelease(source)) + " for the match " +
                                Quoted(BelowRelease(match)) + ": only \"\\\" separates a pattern's folder");
            toldOtherFile = true;
        }
        if (IsFolder(source)) {
            Error(line, Quoted(pattern) + " matches the folder " + Quoted(BelowRelease(source)) +
                            ", which placement can't copy: the copies of this entry stop there");
            return;
        }
        if (!Place(line, source, JoinPath(copyTo, found.cFileName), condition)) return;
    } while (FindNextFileA(search.get(), &found));
}

// As CopyOneFile does with a new name: one file, no wildcards.
void ReleaseCheck::RenameCopy(int line, const std::string& source, const std::string& target,
                              const std::string& condition) {
    if (source.empty()) {
        Error(line, "the rename names no file before \">\": nothing is copied");
        return;
    }
    if (target.empty()) {
        Error(line, "the rename names no new name after \">\": nothing is copied");
        return;
    }
    const std::string from = JoinPath(m_release, source);
    const std::string to = JoinPath(m_root, target);
    if (!Inside(line, source, from, m_release, "the release folder")) return;
    if (!Inside(line, target, to, m_root, "the install folder")) return;
    if (HasWildcard(source)) {
        Error(line, "a rename copies one file, and " + Quoted(source) +
                        " holds a wildcard, which a rename takes as part of the name: nothing is copied");
        return;
    }
    if (!platform::FitsPathBuffer(from) || !platform::PathExists(from)) {
        Error(line, Quoted(source) + " is not in the release folder: nothing is copied");
        return;
    }
    if (IsFolder(from)) {
        Error(line, Quoted(source) + " is a folder, and a rename copies one file: nothing is copied");
        return;
    }
    if (HoldsBadNameCharacter(target)) {
        Error(line, "the new name " + Quoted(target) +
                        " holds a character that file names can't hold: nothing is copied");
        return;
    }
    if (!InstallFolderThere(line, "this rename copies nothing")) return;
    if (!TargetFolderThere(line, platform::ParentFolder(ResolvedPath(to)))) return;
    Place(line, from, to, condition);
}

void ReleaseCheck::MakeFolder(int line, const std::string& argument) {
    if (argument.find(kRemark) != std::string::npos) {
        Error(line, "text after \" | \" is no remark in a \"Make Dir: \" entry: the folder " +
                        Quoted(argument) + " can't be made");
        return;
    }
    const std::string folder = JoinPath(m_root, argument);
    if (!Inside(line, argument, folder, m_root, "the install folder")) return;
    Plan(PlanStep::kRemoveFolderIfEmpty, line, std::string(), BelowRoot(folder));
    if (HoldsBadNameCharacter(argument)) {
        Error(line, Quoted(argument) + " holds a character that folder names can't hold: the folder isn't made");
        return;
    }
    if (!FitsBelowDefaultFolder(line, folder)) return;
    if (!InstallFolderThere(line, "this folder isn't made")) return;

    const std::string parent = platform::ParentFolder(ResolvedPath(folder));
    if (!IsFolder(parent)) {
        Error(line, "\"Make Dir: \" makes only the last folder level, and " + Quoted(BelowRoot(parent)) +
                        " isn't made before this line: the folder isn't made");
        return;
    }
    const std::string key = PathKey(folder);
    if (IsFolder(folder)) {
        const auto made = m_madeFolders.find(key);
        if (!m_repeat)
            Warning(line, "the folder " + Quoted(BelowRoot(folder)) + " is already made" +
                          (made != m_madeFolders.end() ? " by " + LineRef(made->second) : std::string()));
        return;
    }
    if (platform::PathExists(folder)) {
        const auto placed = m_placed.find(key);
        Error(line, Quoted(BelowRoot(folder)) + " is a file" +
                        (placed != m_placed.end() ? " that " + LineRef(placed->second.line) + " places"
                                                  : std::string()) +
                        ": the folder can't be made");
        return;
    }
    CreateDirectoryA(folder.c_str(), nullptr);
    m_madeFolders.emplace(key, line);
    Plan(PlanStep::kMakeFolder, line, std::string(), BelowRoot(folder));
}

void ReleaseCheck::DeletionEntry(int line, const char* text, const char* prefix) {
    const std::string name = RemovalName(text, prefix);
    if (name.empty()) {
        Warning(line, "names nothing once the remark after \" | \" is cut");
        return;
    }
    if (!Inside(line, name, JoinPath(m_root, name), m_root, "the install folder")) return;
    if (prefix == logentry::kFileOverwrite) {
        Warning(line, "\"File Overwrite: \" places nothing: " + Quoted(name) + " is only deleted at removal");
    } else {
        if (!m_repeat) m_deletions.push_back({line, name});
        Plan(PlanStep::kDeleteBeforePlacement, line, std::string(), name);
    }
    Plan(PlanStep::kDeleteAtRemoval, line, std::string(), name);
}

// "File Del: " acts before placement on a re-install and at removal; a name
// that placement puts back is most likely a slip.
void ReleaseCheck::CheckDeletions() {
    for (const Deletion& deletion : m_deletions) {
        const std::string search = platform::WithSeparator(m_root) + deletion.name;
        WIN32_FIND_DATAA found;
        platform::FindHandle matches(FindFirstFileA(search.c_str(), &found));
        if (!matches) continue;
        // As removal does, the pattern's folder (either separator) goes in
        // front of each match.
        const std::string head = platform::WithSeparator(m_root) + platform::FolderPartWithSeparator(deletion.name);
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            const auto placed = m_placed.find(PathKey(head + found.cFileName));
            if (placed == m_placed.end()) continue;
            Warning(deletion.line, "deletes " + Quoted(BelowRoot(head + found.cFileName)) + ", which " +
                                       LineRef(placed->second.line) +
                                       " places: a re-install deletes it before placing it again");
        } while (FindNextFileA(matches.get(), &found));
    }
}

void ReleaseCheck::CheckRequiredFiles() {
    const char* const required[] = {product::kMainExe, product::kUninstallerSuffix + 1,
                                    product::kHelpSuffix + 1, product::kReadmeSuffix + 1};
    for (const char* name : required) {
        const auto placed = m_placed.find(PathKey(JoinPath(m_root, name)));
        if (placed == m_placed.end())
            Error(0, "no entry places " + Quoted(name) + " in the install folder, and the program relies on it");
        else if (!placed->second.always)
            Error(placed->second.line, Quoted(name) + " is placed " + placed->second.condition +
                                           ", and the program relies on it everywhere");
    }
}

bool ReleaseCheck::Inside(int line, const std::string& written, const std::string& path,
                          const std::string& folder, const char* folderName) {
    if (ResolvedPathInside(path, folder)) return true;
    if (ResolvedPath(path).empty())
        Error(line, Quoted(written) + " makes a path too long for the program: nothing is done");
    else
        Error(line, Quoted(written) + " resolves to a path outside " + folderName +
                        ": the program passes over this entry");
    return false;
}

bool ReleaseCheck::FitsBelowDefaultFolder(int line, const std::string& target) {
    const std::string path = JoinPath(kDefaultInstallFolder, BelowRoot(target));
    if (platform::FitsPathBuffer(path)) return true;
    Error(line, Quoted(BelowRoot(target)) + " is too long: below the install folder " +
                    Quoted(kDefaultInstallFolder) + " its path would exceed " +
                    std::to_string(platform::kMaxPathChars) + " characters, and the program skips it");
    return false;
}

// Only a copy of a name or pattern makes the install folder of a fresh
// install; a rename or a "Make Dir: " entry before it fails.
bool ReleaseCheck::InstallFolderThere(int line, const std::string& consequence) {
    if (!IsFolder(m_root)) {
        std::string first = m_firstPlainCopyLine > line
                                ? ", and the first one is " + LineRef(m_firstPlainCopyLine)
                                : m_firstPlainCopyLine == 0 ? ", and this manifest has none" : std::string();
        Error(line, "on a fresh install the install folder doesn't exist yet at this line, so " + consequence +
                        ": only a \"File Copy: \" entry without \">\" makes it" + first);
        return false;
    }
    if (!m_rootCondition.empty())
        Error(line, "the install folder is made by " + LineRef(m_rootLine) + ", which applies " + m_rootCondition +
                        ": on a fresh install elsewhere " + consequence);
    return true;
}

bool ReleaseCheck::TargetFolderThere(int line, const std::string& folder) {
    if (IsFolder(folder)) return true;
    const auto makeDir = m_makeDirLines.find(PathKey(folder));
    const std::string why =
        makeDir == m_makeDirLines.end()  ? "no \"Make Dir: \" entry makes it"
        : makeDir->second > line         ? LineRef(makeDir->second) + " makes it, too late"
                                         : LineRef(makeDir->second) + " doesn't make it";
    Error(line, "copies into the folder " + Quoted(BelowRoot(folder)) + ", which isn't made before this line (" +
                    why + "): nothing is copied");
    return false;
}

// One successful copy of source to target, as far as the stand-in of the
// install folder can tell.
bool ReleaseCheck::Place(int line, const std::string& source, const std::string& target,
                         const std::string& condition) {
    if (!FitsBelowDefaultFolder(line, target)) return false;
    if (IsFolder(target)) {
        Error(line, Quoted(BelowRoot(target)) + " is a folder in the install folder: the copy fails");
        return false;
    }
    platform::KernelHandle file(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        Error(line, Quoted(BelowRoot(target)) + " can't be made in the install folder: the copy fails");
        return false;
    }
    const std::string key = PathKey(target);
    const auto earlier = m_placed.find(key);
    bool always = condition.empty();
    if (earlier != m_placed.end()) {
        if (!m_repeat)
            Warning(line, "places " + Quoted(BelowRoot(target)) + " again, over the copy of " +
                              LineRef(earlier->second.line));
        always = always || earlier->second.always;
    }
    m_placed[key] = Placed{line, always, condition};
    Plan(PlanStep::kCopy, line, BelowRelease(source), BelowRoot(target), condition);
    return true;
}

}  // namespace

ReleaseReport CheckRelease(const std::string& releaseFolder) {
    ReleaseReport report;
    const std::string release = ResolvedPath(releaseFolder);
    if (release.empty() || !IsFolder(release)) {
        report.findings.push_back({0, true, "there is no release folder " + Quoted(releaseFolder)});
        return report;
    }
    CheckReleaseFiles(release, &report);
    const std::string manifest = JoinPath(release, product::kLogName);
    if (platform::PathExists(manifest)) {
        ScratchFolder scratch;
        if (scratch.path().empty()) {
            report.findings.push_back({0, true, "no scratch folder could be made in the temporary folder"});
        } else {
            const size_t first = report.findings.size();
            ScanManifestBytes(manifest, &report);
            ReleaseCheck check(release, JoinPath(scratch.path(), product::kName), &report);
            check.Run(manifest);
            std::stable_sort(report.findings.begin() + first, report.findings.end(),
                             [](const Finding& a, const Finding& b) { return a.line < b.line; });
            check.CheckRequiredFiles();
        }
    }
    return report;
}

}  // namespace reltool
