/*
 * Translates the engine's field settings into Qt terms: which characters a field kind accepts, its
 * alignment and its edit mask. The separators are read from engine::formatSettings() at each call,
 * so a mask already built keeps the ones it was made with.
 */
#include "ui/FieldText.h"

#include "engine/Field.h"
#include "engine/Formats.h"

namespace woning::ui {

bool isValidChar(const engine::Field& field, QChar ch) {
    const bool digitOrSign = (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-';
    switch (field.kind()) {
    case engine::FieldKind::Integer:
    case engine::FieldKind::AutoIncrement: return digitOrSign;
    case engine::FieldKind::Number:
    case engine::FieldKind::Money:
        // Each character is judged alone, not the number it makes: 1E+5 passes, and so does 1-2.
        return digitOrSign || ch == QChar::fromLatin1(engine::formatSettings().decimalSeparator) || ch == u'E' ||
               ch == u'e';
    case engine::FieldKind::Text:
    case engine::FieldKind::Date: return true;
    }
    return true;
}

Qt::Alignment toQtAlignment(engine::Alignment alignment) {
    switch (alignment) {
    case engine::Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case engine::Alignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case engine::Alignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace woning::ui

namespace woning::ui {

QString qtInputMask(const std::string& editMask) {
    if (editMask.empty()) return {};
    // For "!90/90/00;1;_" the pattern ends at index 9, the second semicolon is at 11 and the blank
    // is the character at 12. The middle part is not used, and without a second semicolon the
    // blank stays an underscore.
    const std::size_t end = editMask.find(';');
    const std::string pattern = editMask.substr(0, end);
    char blank = '_';
    const std::size_t second = end == std::string::npos ? std::string::npos : editMask.find(';', end + 1);
    if (second != std::string::npos && second + 1 < editMask.size()) blank = editMask[second + 1];
    QString mask;
    bool escaped = false;
    for (char c : pattern) {
        if (escaped) {
            // What follows a backslash is literal, so an escaped 0 becomes \0 in the Qt mask and
            // not a digit position.
            mask += u'\\';
            mask += QChar::fromLatin1(c);
            escaped = false;
            continue;
        }
        switch (c) {
        case '\\': escaped = true; break;
        case '!': break;
        case '0': mask += u'9'; break;
        case '9': mask += u'0'; break;
        case '#': mask += u'#'; break;
        case 'L': mask += u'A'; break;
        case 'l': mask += u'a'; break;
        case 'A': mask += u'N'; break;
        case 'a': mask += u'n'; break;
        case 'C': mask += u'X'; break;
        case 'c': mask += u'x'; break;
        case '>':
        case '<': mask += QChar::fromLatin1(c); break;
        case '/': mask += QChar::fromLatin1(engine::formatSettings().dateSeparator); break;
        case ':': mask += QChar::fromLatin1(engine::formatSettings().timeSeparator); break;
        default:
            // A literal that Qt would read as a mask character needs a backslash: D becomes \D,
            // while a hyphen goes in as it is.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\").contains(QChar::fromLatin1(c))) mask += u'\\';
            mask += QChar::fromLatin1(c);
        }
    }
    mask += u';';
    mask += QChar::fromLatin1(blank);
    return mask;
}

}  // namespace woning::ui
