#pragma once
// An amount of money exact to the cent, so that a bill's lines, its total,
// its discount and a day's reports add up the same on every tablet and on
// the restaurant server: sums are sums of whole cents, never of floats.
//
// A number becomes money at the cent it is written as (TextUtil::fmtNum):
// a price text, a surcharge kept in a float field and a value read from the
// server all take the cent their text shows. A quantity is taken the same
// way, at the hundredth it is written as, so the tablet prices a line at the
// quantity the server stores. What a line costs is its unit price times that
// quantity, rounded half away from zero to the cent.

#include <QString>
#include <QtGlobal>

#include <compare>

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    // The leading number of the text (as TextUtil::doubleValue reads it), at
    // the cent it is written as; 0 when there is none.
    static Money fromText(const QString& text);
    // The cent the value is written as (0 for a value that is no number).
    static Money fromValue(double value);
    // A quantity at the hundredth it is written as.
    static qint64 hundredths(double quantity);
    // `quantity` (at its hundredth) of the unit price, to the cent.
    static Money times(Money unitPrice, double quantity);

    constexpr qint64 cents() const { return m_cents; }
    // For the float fields and "%g" texts the Parts keep: exact to the cent
    // for every amount a bill can hold.
    double toDouble() const { return double(m_cents) / 100.0; }
    // "1234567.89", "12.5", "-3", "0": how TextUtil::fmtNum writes it.
    QString text() const;
    constexpr bool isZero() const { return m_cents == 0; }

    constexpr Money operator-() const { return Money(-m_cents); }
    constexpr Money operator+(Money o) const { return Money(m_cents + o.m_cents); }
    constexpr Money operator-(Money o) const { return Money(m_cents - o.m_cents); }
    constexpr Money& operator+=(Money o) {
        m_cents += o.m_cents;
        return *this;
    }
    constexpr Money& operator-=(Money o) {
        m_cents -= o.m_cents;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};
