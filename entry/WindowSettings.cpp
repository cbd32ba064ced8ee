#include "entry/WindowSettings.h"

#include "engine/Errors.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <limits>
#include <map>

namespace woning::entry {

namespace {

[[noreturn]] void wrongType(const std::string& valueName) {
    throw engine::ModuleError("Ongeldig gegevenstype voor '" + valueName + "'");
}

std::optional<std::int32_t> fitsInt32(qlonglong value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t toInteger(const QVariant& value, const std::string& valueName) {
#ifdef Q_OS_WIN
    // The registry keeps the type of a value: only a DWORD is an integer, as the suite writes it.
    if (value.typeId() != QMetaType::Int) wrongType(valueName);
    return value.toInt();
#else
    std::optional<std::int32_t> result;
    switch (value.typeId()) {
    case QMetaType::Int: return value.toInt();
    case QMetaType::UInt:
    case QMetaType::LongLong: result = fitsInt32(value.toLongLong()); break;
    case QMetaType::ULongLong:
        if (value.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<std::int32_t>::max()))
            result = static_cast<std::int32_t>(value.toULongLong());
        break;
    case QMetaType::QString: {
        // The configuration file stores every value as text; a text that reads wholly as a
        // decimal integer is what an integer value looks like there.
        bool ok = false;
        const qlonglong number = value.toString().toLongLong(&ok, 10);
        if (ok) result = fitsInt32(number);
        break;
    }
    default: break;
    }
    if (!result) wrongType(valueName);
    return *result;
#endif
}

#ifndef Q_OS_WIN
// The per-user configuration file, read as plain text: every value under its "group/key" as the
// text it is. QSettings' own reader turns a value written as "@Variant(...)" into an object by
// deserializing it, and a few bytes there (a list that claims hundreds of millions of entries)
// make it reserve gigabytes. The module only ever wants integers, which the file holds as plain
// decimal text. Keys of subgroups are written with a backslash; values may be quoted.
// nullopt for a file that is there but no regular file. Opened without waiting for a writer and
// checked on the open descriptor, so a file swapped for a FIFO after a look at its name is still
// refused.
std::optional<std::map<QString, QString>> readAsText(const QString& fileName) {
    std::map<QString, QString> values;
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? std::optional(values) : std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return values;
    }
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            group = close < 0 ? QString() : line.mid(1, close - 1).trimmed();
            if (group == QStringLiteral("General")) group.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
        const QString key = line.left(eq).trimmed().replace(u'\\', u'/');
        values[group.isEmpty() ? key : group + u'/' + key] = value;
    }
    return values;
}
#endif

}  // namespace

std::optional<std::int32_t> QtWindowSettings::readInteger(const std::string& keyPath, const std::string& valueName) {
    const QStringList parts = QString::fromStdString(keyPath).split(u'\\', Qt::SkipEmptyParts);
#ifdef Q_OS_WIN
    QSettings settings(QStringLiteral("HKEY_CURRENT_USER\\") + parts.join(u'\\'), QSettings::NativeFormat);
    settings.setFallbacksEnabled(false);
    const QString name = QString::fromStdString(valueName);
    if (!settings.contains(name)) return std::nullopt;
    return toInteger(settings.value(name), valueName);
#else
    // "\Software\<organization>\<application>\<group...>" is how QSettings lays out the registry;
    // elsewhere the same names pick the per-user configuration file and the group inside it.
    if (parts.size() < 3 || parts[0].compare(QStringLiteral("Software"), Qt::CaseInsensitive) != 0) return std::nullopt;
    // Only the file's name comes from QSettings (it honours the configuration folder and a
    // test's setPath); asking QSettings for a value would unpack it.
    const QString file = QString::fromStdString(userSettingsFile(parts[1].toStdString(), parts[2].toStdString()));
    const auto read = readAsText(file);
    if (!read) {
        if (!irregularFileLogged_)
            qWarning().noquote()
                << "Instellingenbestand" << file
                << "is geen gewoon bestand en wordt genegeerd; de standaardplaats van het venster geldt";
        irregularFileLogged_ = true;
        return std::nullopt;
    }
    const std::map<QString, QString>& values = *read;
    const QString group = parts.mid(3).join(u'/');
    const QString name = QString::fromStdString(valueName);
    const auto found = values.find(group.isEmpty() ? name : group + u'/' + name);
    if (found == values.end()) return std::nullopt;
    return toInteger(QVariant(found->second), valueName);
#endif
}

std::string userSettingsFile(const std::string& organization, const std::string& application) {
    const QString org = QString::fromStdString(organization), app = QString::fromStdString(application);
#ifdef Q_OS_WIN
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, org, app).fileName().toStdString();
#else
    // A name no file has: QSettings places it as it would ours, "<folder>/<name>/<name>.conf",
    // and what it reads for it is nothing.
    const QString probe = QStringLiteral("zurv-instellingenmap");
    const QString probeFile = QSettings(QSettings::NativeFormat, QSettings::UserScope, probe, probe).fileName();
    const QString folder = QFileInfo(QFileInfo(probeFile).path()).path();
    return (folder + u'/' + org + u'/' + app + QStringLiteral(".conf")).toStdString();
#endif
}

std::int32_t registryIntegerRead(WindowSettings& settings, const std::string& keyPath, const std::string& valueName,
                                 std::int32_t fallback) {
    return settings.readInteger(keyPath, valueName).value_or(fallback);
}

}  // namespace woning::entry
