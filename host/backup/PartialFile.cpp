#include "host/backup/PartialFile.h"

#include "host/backup/BackupFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace woning::host::backup {

namespace fs = std::filesystem;

namespace {

void removeWithJournals(const fs::path& file) {
    std::error_code ignored;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(fs::path(file.string() + suffix), ignored);
    fs::remove(file, ignored);
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Gives from the name to without replacing a file there. Where the file system cannot refuse a
// replacement itself (a FAT stick knows no RENAME_NOREPLACE), a look first has to do: a backup
// name holds the second it was made in, so two writers of one name are two backups in one second.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw std::system_error(errno, std::generic_category(), "hernoemen naar " + to.string());
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return false;
    fs::rename(from, to);
    return true;
}

}  // namespace

PartialFile::PartialFile(const fs::path& folder) {
    std::string pattern = (folder / (std::string(PartialPrefix) + "XXXXXX")).string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw BackupRefused("In " + folder.string() + " kan geen bestand worden geschreven (" +
                            std::generic_category().message(errno) + "); kies een andere map");
    path_ = pattern;
    ::flock(fd_, LOCK_EX | LOCK_NB);
}

PartialFile::~PartialFile() {
    if (!published_) removeWithJournals(path_);
    // Closed only now: SQLite's own locks on the file would go with any descriptor of it closed
    // while its connection is open, and every connection is closed before this.
    if (fd_ >= 0) ::close(fd_);
}

bool PartialFile::publish(const fs::path& finalPath) {
    if (::fsync(fd_) != 0) throw std::system_error(errno, std::generic_category(), "fsync " + path_.string());
    if (!renameNoReplace(path_, finalPath)) return false;
    published_ = true;
    syncFolder(finalPath.parent_path());
    return true;
}

void removeAbandonedPartials(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(PartialPrefix, 0) != 0) continue;
        // Only the main file carries the lock; its journals go with it.
        if (name.find('-', std::string(PartialPrefix).size()) != std::string::npos) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (abandoned) removeWithJournals(it->path());
        ::close(fd);
    }
}

}  // namespace woning::host::backup
