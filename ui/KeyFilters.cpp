#include "ui/KeyFilters.h"

namespace woning::ui {

QChar wholeNumberKeyFilter(QChar typed) {
    const char16_t c = typed.unicode();
    const bool passes = c == 8 || c == u'%' || c == u'\'' || c == u'-' || (c >= u'0' && c <= u'9');
    return passes ? typed : QChar(0);
}

QChar amountKeyFilter(QChar typed) {
    if (typed == u',' || typed == u'.') return typed;
    return wholeNumberKeyFilter(typed);
}

}  // namespace woning::ui
