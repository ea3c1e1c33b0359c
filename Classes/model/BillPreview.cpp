/*
 * Words a bill preview line by line in the terminal's language, and falls back on the server's own
 * page when that page is empty or came without figures.
 */
#include "BillPreview.h"

#include "MenuPrice.h"
#include "TextUtil.h"

#include <QStringList>

QString BillPreview::text(QString (*langText)(const char* key)) const {
    if (page.isEmpty() || !hasFigures) return page;
    QStringList out;
    out << TextUtil::formatArgs(langText("billpv1"), desk, bill)
        << TextUtil::formatArgs(langText("billpv2"), total)
        << TextUtil::formatArgs(langText("billpv3"), discountable)
        << (discountName.isEmpty() ? langText("billpv4")
                                   : TextUtil::formatArgs(langText("billpv5"), discountName, rate, discount));
    // The test is on the amount, not the text, so "0" and "0.00" both leave the line out.
    if (!MenuPrice::isZero(amountOff)) out << TextUtil::formatArgs(langText("billpv6"), amountOff);
    out << TextUtil::formatArgs(langText("billpv7"), payable);
    return out.join(u'\n');
}
