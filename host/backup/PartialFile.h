#pragma once

#include <filesystem>

namespace woning::host::backup {

// A file that a backup or restore is written into under a temporary name in the folder of its
// final name, so that the final name only ever names a finished, checked copy: a process killed
// halfway leaves a temporary file, never a torn backup. The file is held locked while this object
// lives (that is how a later run tells an abandoned one from one still being written) and
// removed, with any journal SQLite left beside it, unless it was published.
class PartialFile {
public:
    // Creates a new empty file in folder. Throws BackupRefused when the folder takes no file.
    explicit PartialFile(const std::filesystem::path& folder);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Makes the file durable and gives it finalPath, in the same folder, without replacing a file
    // already there; false (and the file still temporary) when finalPath exists. The folder is made
    // durable too, so that the name survives a power cut.
    bool publish(const std::filesystem::path& finalPath);

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool published_ = false;
};

// Removes the temporary files of folder that no running backup holds: what a killed one left.
void removeAbandonedPartials(const std::filesystem::path& folder);

}  // namespace woning::host::backup
