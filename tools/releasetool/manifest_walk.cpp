#include "manifest_walk.h"

#include <windows.h>

#include <cstring>

#include "base/product.h"
#include "entry_spelling.h"
#include "finding_text.h"
#include "log/install_log.h"
#include "platform/handles.h"
#include "platform/path_containment.h"
#include "platform/paths.h"
#include "release_files.h"
#include "resolved_path.h"
#include "platform/wide_text.h"

namespace reltool {

namespace {

using platform::FitsPathBuffer;
using platform::JoinPath;

const char kRemark[] = " | ";

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// path below folder, which it begins with, as text: a path too long to be
// resolved is shown as well.
std::string TextBelow(const std::string& path, const std::string& folder) {
    const std::string head = platform::WithSeparator(folder);
    return path.size() > head.size() && platform::EqualsNoCase(path.substr(0, head.size()), head)
               ? path.substr(head.size())
               : path;
}

bool IsDotOrDotDot(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// A drive's root "C:\" is "C:" here, so that a subfolder's "\sub" can be
// put behind it, as placement does.
std::string WithoutTrailingBackslashes(std::string folder) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

// Characters that no file or folder name holds; "\" and "/" separate folders.
bool HoldsBadNameCharacter(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || strchr("<>:\"|?*", c) != nullptr) return true;
    return false;
}

// The prefix of the entry that text is, or null.
const char* EntryKind(const char* text) {
    for (const char* prefix : kEntryPrefixes)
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

}  // namespace

ManifestWalk::ManifestWalk(const std::string& release, InstallStandIn* install, ReleaseReport* report)
    : m_release(release), m_install(install), m_report(report) {}

void ManifestWalk::Error(int line, const std::string& text) { m_report->findings.push_back({line, true, text}); }

void ManifestWalk::Warning(int line, const std::string& text) {
    m_report->findings.push_back({line, false, text});
}

void ManifestWalk::Plan(PlanStep::Kind kind, int line, const std::string& from, const std::string& to,
                        const std::string& condition) {
    m_report->plan.push_back({kind, line, from, to, condition});
}

void ManifestWalk::Run(const std::string& manifestPath) {
    LogReader manifest = OpenLogForReading(manifestPath);
    if (!manifest) {
        Error(0, "the install manifest TavUnInst.log can't be read");
        return;
    }
    Survey(manifest.get());
    manifest->Rewind();
    // The installer makes the install folder, and the install log in it,
    // before it places anything.
    m_install->Make();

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
            const std::string longest = std::to_string(kLogLineChars);
            m_report->findings.insert(m_report->findings.begin() + lineFindings,
                                      Finding{line, true,
                                              "is longer than " + longest +
                                                  " characters: the program reads it in pieces of " + longest +
                                                  ", so the entry is cut short and the rest is read as a "
                                                  "line of its own"});
            toldLong = true;
        }
        FollowPiece(line, piece, startsLine);
        startsLine = lineEnded;
        if (lineEnded) ++line;
    }
    CheckDeletions();
    CheckFolderRemoval();
}

// What later lines do, for the hints of the messages of earlier lines.
void ManifestWalk::Survey(LogText* manifest) {
    char piece[kLogLineBufferSize];
    bool lineEnded = true;
    int line = 1;
    while (ReadLogLine(manifest, piece, &lineEnded)) {
        if (const char* folder = EntryArgument(piece, logentry::kMakeDir))
            m_makeDirLines.emplace(PathKey(JoinPath(m_install->folder(), folder)), line);
        if (lineEnded) ++line;
    }
}

void ManifestWalk::FollowPiece(int line, const char* text, bool startsLine) {
    const char* kind = EntryKind(text);
    if (kind == nullptr) {
        // A later piece of a long line is told with the line itself.
        const std::string why = startsLine ? WhyNotAnEntry(text) : std::string();
        if (!why.empty()) Error(line, "not an entry, so the program passes over this line: " + why);
        return;
    }
    const char* argument = EntryArgument(text, kind);

    // A repeated entry is still followed: what failed before may work now.
    // A "Make Dir: " entry repeated after its subfolders' entries is what
    // lets removal take the folder, and is no slip.
    const auto earlier = m_entries.emplace(text, line);
    m_repeat = !earlier.second;
    if (m_repeat &&
        !(kind == logentry::kMakeDir &&
          ClosesSubfolders(PathKey(JoinPath(m_install->folder(), argument)), earlier.first->second)))
        Warning(line, "repeats the entry of " + LineRef(earlier.first->second));

    if (kind == logentry::kFileCopy) {
        CopyEntry(line, argument, std::string());
    } else if (kind == logentry::kFileCopyX64) {
        CopyEntry(line, argument, "only on 64-bit Windows");
    } else if (kind == logentry::kFileCopyInd) {
        CopyEntry(line, argument, "only where the system folder has no " + LibraryName(argument));
    } else if (kind == logentry::kMakeDir) {
        MakeFolder(line, argument);
    } else if (kind == logentry::kFileDel || kind == logentry::kFileOverwrite) {
        DeletionEntry(line, text, kind);
    } else if (kind == logentry::kMadeDir) {
        // As removal's replay reads them: only in the folders where the
        // installer makes its group and shortcuts.
        Error(line, "\"Made Dir: \" entries are written by the installer, not for a manifest: if the folder " +
                        Quoted(argument) + " lies in a programs folder, removal removes it and every empty folder "
                                           "above it up to the programs folder");
    } else {
        Error(line, "\"Shell Link: \" entries are written by the installer, not for a manifest: if " +
                        Quoted(argument) + " is a shortcut in a programs, desktop or startup folder, removal "
                                           "deletes it, and in a programs folder a re-install takes its folder for "
                                           "the program group");
    }
}

void ManifestWalk::CopyEntry(int line, const std::string& argument, const std::string& condition) {
    if (argument.find(kRemark) != std::string::npos) {
        Error(line, "text after \" | \" is a remark only when removing: placement takes " + Quoted(argument) +
                        " as it stands and copies nothing");
        return;
    }
    std::string source, target;
    if (SplitRename(argument, &source, &target))
        RenameCopy(line, source, target, condition);
    else
        PlainCopy(line, argument, condition);
}

// As CopyMatching does: the pattern's folder part (before its last "\" or
// "/") resolved inside the release folder, every file it matches copied to
// the same folder below the install folder, folders passed over, and the
// copies stopped at the first that fails.
void ManifestWalk::PlainCopy(int line, const std::string& pattern, const std::string& condition) {
    std::string searchFolder;
    std::string mask;
    if (!platform::SplitPatternInsideFolder(m_release, pattern, &searchFolder, &mask)) {
        Refused(line, pattern, true);
        return;
    }
    WIN32_FIND_DATAW found;
    platform::FindHandle search(FindFirstFileW(platform::Wide(searchFolder + '\\' + mask).c_str(), &found));
    if (!search) {
        std::string text = Quoted(pattern) + " matches no file in the release folder: nothing is copied";
        if (pattern[0] == ' ') text += " (the name begins with a space)";
        Error(line, text);
        return;
    }
    const std::string from = WithoutTrailingBackslashes(m_release);
    const std::string copyTo = m_install->folder() + searchFolder.substr(from.size());
    if (!TargetFolderThere(line, copyTo)) return;

    std::string skippedFolder;
    int copied = 0;
    do {
        const std::string name = platform::Narrow(found.cFileName);
        const std::string source = searchFolder + '\\' + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (skippedFolder.empty() && !IsDotOrDotDot(name.c_str())) skippedFolder = source;
            continue;
        }
        if (!Place(line, source, JoinPath(copyTo, name), condition)) return;
        ++copied;
    } while (FindNextFileW(search.get(), &found));
    // An empty folder's "*" finds only "." and "..".
    if (copied == 0 && skippedFolder.empty())
        Error(line, Quoted(pattern) + " matches no file in the release folder: nothing is copied");
    else if (copied == 0)
        Error(line, Quoted(pattern) + " matches no file in the release folder, only the folder " +
                        Quoted(BelowRelease(skippedFolder)) + ", which placement skips: nothing is copied");
    else if (!skippedFolder.empty())
        Warning(line, Quoted(pattern) + " matches the folder " + Quoted(BelowRelease(skippedFolder)) +
                          ", which placement skips: only the files it matches are copied");
}

// As CopyOneFile does with a new name: one file, no wildcards.
void ManifestWalk::RenameCopy(int line, const std::string& source, const std::string& target,
                              const std::string& condition) {
    if (source.empty()) {
        Error(line, "the rename names no file before \">\": nothing is copied");
        return;
    }
    if (target.empty()) {
        Error(line, "the rename names no new name after \">\": nothing is copied");
        return;
    }
    const std::string from = platform::PathInsideFolder(m_release, source);
    if (from.empty()) {
        Refused(line, source, true);
        return;
    }
    const std::string to = platform::PathInsideFolder(m_install->folder(), target);
    if (to.empty()) {
        Refused(line, target, false);
        return;
    }
    if (HasWildcard(source)) {
        Error(line, "a rename copies one file, and " + Quoted(source) +
                        " holds a wildcard, which a rename takes as part of the name: nothing is copied");
        return;
    }
    if (!platform::PathExists(from)) {
        Error(line, Quoted(source) + " is not in the release folder: nothing is copied");
        return;
    }
    if (platform::FolderExists(from)) {
        Error(line, Quoted(source) + " is a folder, and a rename copies one file: nothing is copied");
        return;
    }
    if (HoldsBadNameCharacter(target)) {
        Error(line, "the new name " + Quoted(target) + " holds a character that file names can't hold: "
                                                       "nothing is copied");
        return;
    }
    if (!TargetFolderThere(line, platform::ParentFolder(ResolvedPath(to)))) return;
    Place(line, from, to, condition);
}

// As placement does: CreateDirectoryA on the one folder.
void ManifestWalk::MakeFolder(int line, const std::string& argument) {
    if (argument.find(kRemark) != std::string::npos) {
        Error(line, "text after \" | \" is no remark in a \"Make Dir: \" entry: the folder " + Quoted(argument) +
                        " can't be made");
        return;
    }
    const std::string folder = platform::PathInsideFolder(m_install->folder(), argument);
    if (folder.empty()) {
        Refused(line, argument, false);
        return;
    }
    m_folderEntries.push_back({line, PathKey(folder), m_install->Below(folder)});
    Plan(PlanStep::kRemoveFolderIfEmpty, line, std::string(), m_install->Below(folder));
    if (HoldsBadNameCharacter(argument)) {
        Error(line, Quoted(argument) + " holds a character that folder names can't hold: the folder isn't made");
        return;
    }
    const std::string parent = platform::ParentFolder(ResolvedPath(folder));
    if (!m_install->IsFolder(parent)) {
        Error(line, "\"Make Dir: \" makes only the last folder level, and " + Quoted(m_install->Below(parent)) +
                        " isn't made before this line: the folder isn't made");
        return;
    }
    const std::string key = PathKey(folder);
    if (m_install->IsFolder(folder)) {
        const auto made = m_madeFolders.find(key);
        if (!m_repeat)
            Warning(line, "the folder " + Quoted(m_install->Below(folder)) + " is already made" +
                              (made != m_madeFolders.end() ? " by " + LineRef(made->second) : std::string()));
        return;
    }
    if (m_install->Exists(folder)) {
        const auto placed = m_placed.find(key);
        Error(line, Quoted(m_install->Below(folder)) + " is a file" +
                        (placed != m_placed.end() ? " that " + LineRef(placed->second.line) + " places"
                                                  : std::string()) +
                        ": the folder can't be made");
        return;
    }
    if (!m_install->MakeFolder(folder)) {
        Error(line, "the folder " + Quoted(m_install->Below(folder)) + " can't be made");
        return;
    }
    m_madeFolders.emplace(key, line);
    Plan(PlanStep::kMakeFolder, line, std::string(), m_install->Below(folder));
}

// "File Del: " and "File Overwrite: " entries, which only removal reads,
// with its reading: a remark after " | " cut, a rename's new name taken.
void ManifestWalk::DeletionEntry(int line, const char* text, const char* prefix) {
    const std::string name = RemovalName(text, prefix);
    if (name.empty()) {
        Warning(line, "names nothing once the remark after \" | \" is cut");
        return;
    }
    // As DeleteMatching does: the pattern's folder part resolved inside the
    // install folder.
    std::string searchFolder;
    std::string mask;
    if (!platform::SplitPatternInsideFolder(m_install->folder(), name, &searchFolder, &mask)) {
        Refused(line, name, false);
        return;
    }
    if (prefix == logentry::kFileOverwrite) {
        Warning(line, "\"File Overwrite: \" places nothing: " + Quoted(name) + " is only deleted at removal");
    } else {
        if (!m_repeat) m_deletions.push_back({line, searchFolder, mask});
        Plan(PlanStep::kDeleteBeforePlacement, line, std::string(), name);
    }
    Plan(PlanStep::kDeleteAtRemoval, line, std::string(), name);
}

// Whether a folder below folderKey was made after earlierLine, so that an
// entry for the folder itself now comes after the entries of its subfolders.
bool ManifestWalk::ClosesSubfolders(const std::string& folderKey, int earlierLine) const {
    const std::string head = folderKey + "\\";
    for (auto made = m_madeFolders.lower_bound(head);
         made != m_madeFolders.end() && made->first.compare(0, head.size(), head) == 0; ++made)
        if (made->second > earlierLine) return true;
    return false;
}

// Why the program passes over name below the release or the install
// folder: the resolved path doesn't fit a path buffer, is the folder itself,
// lies outside it, or names no file (a pattern that ends with a separator).
void ManifestWalk::Refused(int line, const std::string& name, bool inRelease) {
    const std::string& folder = inRelease ? m_release : m_install->folder();
    const std::string which = inRelease ? "release" : "install";
    const std::string path = platform::FullPath(JoinPath(folder, name));
    if (path.empty()) {
        if (inRelease)
            TooLongInRelease(line, name);
        else
            TooLongInInstall(line, name);
        return;
    }
    const std::string consequence = ": the program passes over this entry";
    if (!platform::IsFolderOrInside(path, folder))
        Error(line, Quoted(name) + " resolves to a path outside the " + which + " folder" + consequence);
    else if (!platform::IsInsideFolder(path, folder))
        Error(line, Quoted(name) + " resolves to the " + which + " folder itself" + consequence);
    else
        Error(line, Quoted(name) + " names a folder, not a file" + consequence);
}

void ManifestWalk::TooLongInRelease(int line, const std::string& written) {
    Error(line, Quoted(written) + " is too long: its path in the release folder exceeds " +
                    std::to_string(platform::kMaxPathChars) + " characters, and the program skips it");
}

void ManifestWalk::TooLongInInstall(int line, const std::string& written) {
    Error(line, Quoted(written) + " is too long: below the install folder " + Quoted(m_install->folder()) +
                    " its path would exceed " + std::to_string(platform::kMaxPathChars) +
                    " characters, and the program skips it");
}

bool ManifestWalk::TargetFolderThere(int line, const std::string& folder) {
    if (m_install->IsFolder(folder)) return true;
    const auto makeDir = m_makeDirLines.find(PathKey(folder));
    const std::string why = makeDir == m_makeDirLines.end() ? "no \"Make Dir: \" entry makes it"
                            : makeDir->second > line        ? LineRef(makeDir->second) + " makes it, too late"
                                                            : LineRef(makeDir->second) + " doesn't make it";
    Error(line, "copies into the folder " + Quoted(m_install->Below(folder)) + ", which isn't made before this line (" +
                    why + "): nothing is copied");
    return false;
}

// One copy of source to target, as far as the stand-in can tell.
bool ManifestWalk::Place(int line, const std::string& source, const std::string& target,
                         const std::string& condition) {
    if (!FitsPathBuffer(source)) {
        TooLongInRelease(line, TextBelow(source, m_release));
        return false;
    }
    if (!FitsPathBuffer(target)) {
        TooLongInInstall(line, TextBelow(target, m_install->folder()));
        return false;
    }
    if (m_install->IsFolder(target)) {
        Error(line, Quoted(m_install->Below(target)) + " is a folder in the install folder: the copy fails");
        return false;
    }
    if (!m_install->MakeFile(target)) {
        Error(line, Quoted(m_install->Below(target)) + " can't be made in the install folder: the copy fails");
        return false;
    }
    const std::string key = PathKey(target);
    const auto earlier = m_placed.find(key);
    bool always = condition.empty();
    if (earlier != m_placed.end()) {
        if (!m_repeat)
            Warning(line, "places " + Quoted(m_install->Below(target)) + " again, over the copy of " +
                              LineRef(earlier->second.line));
        always = always || earlier->second.always;
    }
    m_placed[key] = Placed{line, always, condition};
    Plan(PlanStep::kCopy, line, BelowRelease(source), m_install->Below(target), condition);
    return true;
}

std::string ManifestWalk::BelowRelease(const std::string& path) const { return PathBelow(path, m_release); }

}  // namespace reltool
