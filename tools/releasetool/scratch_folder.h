// A throwaway folder below the temporary folder, removed with everything in
// it when its owner goes.
#pragma once
#include <string>

namespace reltool {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Deletes folder and everything in it; read-only files included.
void DeleteFolderTree(const std::string& folder);

}  // namespace reltool
