#pragma once
// The discount preview of a bill as the restaurant server answers it: the
// server's own page, and, where the server tells them, the bill's figures and
// the discount template and amount it holds. The terminal words the figures
// in its own language (the server's page is in Chinese), and a print panel
// starts from the template and amount the bill holds.

#include <QString>

class BillPreview {
public:
    // The server's text; "" when it shows nothing (a bill without lines).
    QString page;

    // What follows only when `hasFigures`: every value as the server wrote it.
    bool hasFigures = false;
    QString desk, bill;
    QString total, discountable, discount, amountOff, payable;
    QString discountId, discountName, rate;
    QString amount; // the discount amount the bill holds ("0" for none)
    QString printMark; // the bill's last print (its number, "0" for none)

    // The preview to show: "" when the server shows nothing, else the figures
    // in the words `langText` gives for the language keys, or the server's
    // page when it gave none.
    QString text(QString (*langText)(const char* key)) const;
};
