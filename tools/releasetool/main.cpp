// The release tool for the people who ship the product:
//   tavrelease check RELEASE_FOLDER [--plan] [--previous PREVIOUS_RELEASE_FOLDER]
//   tavrelease build STAGING_FOLDER RELEASE_FOLDER SETUP_EXE
//              [--rename FILE NEW_NAME]... [--delete NAME]...
//   tavrelease product RELEASE_FOLDER
//       the uninstall entry's name, publisher and version as setup writes
//       them from this release, and Tavlo6.exe's file version
// Exit code 0 when the release has no errors (warnings are allowed), 1 when
// it has, 2 when the command can't be carried out.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/setup_state.h"
#include "release_builder.h"
#include "product_facts.h"
#include "release_check.h"
#include "upgrade_removals.h"

// The version check reads into the setup state, as the install driver does.
SetupState g_setup;

namespace {

const char kUsage[] =
    "usage: tavrelease check RELEASE_FOLDER [--plan] [--previous PREVIOUS_RELEASE_FOLDER]\n"
    "       tavrelease build STAGING_FOLDER RELEASE_FOLDER SETUP_EXE\n"
    "                  [--rename FILE NEW_NAME]... [--delete NAME]...\n"
    "       tavrelease product RELEASE_FOLDER\n";

int Usage() {
    fputs(kUsage, stderr);
    return 2;
}

// previous: the release folder an upgrade starts from, or empty.
int Report(const std::string& release, bool plan, const std::string& previous = "") {
    const reltool::ReleaseReport report = reltool::CheckRelease(release);
    printf("Checking the release in %s\n", release.c_str());
    fputs(reltool::FormatFindings(report).c_str(), stdout);
    if (plan) {
        putchar('\n');
        fputs(reltool::FormatPlan(report).c_str(), stdout);
    }
    if (!previous.empty()) {
        std::vector<std::string> removed;
        if (!reltool::UpgradeRemovals(previous, release, &removed)) {
            fprintf(stderr, "tavrelease: the release in %s can't be installed for comparison\n",
                    previous.c_str());
            return 2;
        }
        printf("\nAn upgrade from the release in %s deletes %s\n", previous.c_str(),
               removed.empty() ? "no file" : "these files of the install folder:");
        for (const std::string& name : removed) printf("  %s\n", name.c_str());
    }
    return report.ErrorCount() > 0 ? 1 : 0;
}

int Check(int argc, char** argv) {
    if (argc < 3) return Usage();
    bool plan = false;
    std::string previous;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--plan") == 0 && !plan)
            plan = true;
        else if (strcmp(argv[i], "--previous") == 0 && previous.empty() && i + 1 < argc && argv[i + 1][0] != '\0')
            previous = argv[++i];
        else
            return Usage();
    }
    return Report(argv[2], plan, previous);
}

int Build(int argc, char** argv) {
    if (argc < 5) return Usage();
    reltool::BuildRequest request;
    request.staging = argv[2];
    request.release = argv[3];
    request.setupProgram = argv[4];
    for (int i = 5; i < argc; ++i) {
        if (strcmp(argv[i], "--rename") == 0 && i + 2 < argc) {
            request.renames.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (strcmp(argv[i], "--delete") == 0 && i + 1 < argc) {
            request.deletions.push_back(argv[++i]);
        } else {
            return Usage();
        }
    }
    std::string problem;
    if (!reltool::BuildRelease(request, &problem)) {
        fprintf(stderr, "tavrelease: %s\n", problem.c_str());
        return 2;
    }
    printf("Built the release in %s\n", request.release.c_str());
    return Report(request.release, false);
}

int Product(int argc, char** argv) {
    if (argc != 3) return Usage();
    reltool::ProductFacts facts;
    std::string problem;
    if (!reltool::ReadProductFacts(argv[2], &facts, &problem)) {
        fprintf(stderr, "tavrelease: %s\n", problem.c_str());
        return 1;
    }
    fputs(reltool::FormatProductFacts(facts).c_str(), stdout);
    return 0;
}

}  // namespace

int main() {
    // The arguments in UTF-8, from the wide command line: the C library's
    // own argv loses every character outside the code page.
    ArgList args = AllProcessArgs();
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    const int argc = static_cast<int>(args.size());
    char** argv = pointers.data();
    if (argc >= 2 && strcmp(argv[1], "check") == 0) return Check(argc, argv);
    if (argc >= 2 && strcmp(argv[1], "build") == 0) return Build(argc, argv);
    if (argc >= 2 && strcmp(argv[1], "product") == 0) return Product(argc, argv);
    return Usage();
}
