#pragma once

#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <string>

namespace woning::testing {

// How far a database is closed to the user: the file only (mode 444, its folder the user's own),
// or the file and its folder (555), as on a read-only share where SQLite can make no -wal or -shm.
enum class Closed { File, FileAndFolder };

// The demo database of zurv-host init --demo, in a folder of a temporary directory, closed to the
// user the test's child processes run as. Root writes any file, so as root they run as the user
// nobody (asUser, for runProgram), which needs the folders above to be open to others. Opened
// again at destruction, so the temporary directory can go.
class ReadOnlyDemo {
public:
    // Made by the zurv-host program given; call under ASSERT_NO_FATAL_FAILURE. recalc: first bring
    // the stored totals and host totals into line with the rows, as a database worked with has them.
    void make(const QString& zurvHost, Closed closed, bool recalc = false);
    ~ReadOnlyDemo();

    // A new folder beside the database that the child may write.
    std::filesystem::path writableFolder(const std::string& name) const;
    // The file's bytes now; equal to before while nothing wrote to it.
    std::string bytes() const;

    std::filesystem::path base;
    std::filesystem::path dir;
    std::filesystem::path file;
    std::function<void()> asUser;  // empty when the tests do not run as root
    std::string before;

private:
    QTemporaryDir tmp_;
};

}  // namespace woning::testing
