#include "entry/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace woning::entry {

namespace {

// The translator's name marks it on the application object, so that the module and the host,
// which share one application object, install it only once between them.
constexpr char TranslatorName[] = "zurv-qtbase-nl";

}  // namespace

bool installQtDutchTranslation() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return false;
    if (application->findChild<QTranslator*>(QLatin1String(TranslatorName), Qt::FindDirectChildrenOnly))
        return true;
    auto* translator = new QTranslator(application);
    translator->setObjectName(QLatin1String(TranslatorName));
    // Dutch by name, not the system's locale: the program is Dutch under LANG=C too.
    if (!translator->load(QLocale(QLocale::Dutch, QLocale::Netherlands), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace woning::entry
