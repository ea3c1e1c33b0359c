#pragma once
// An amount of money exact to the cent, so that a bill's lines, its total,
// its discount and a day's reports add up the same on every tablet and on
// the restaurant server: sums are sums of whole cents, never of floats.
//
// A number becomes money at the cent it is written as (TextUtil::fmtNum):
// a price text, an amount typed on a keypad and a value read from the server
// all take the cent their text shows, and the order line's surcharges and
// the typed bill total are held as Money, never as floats (a float loses
// cents above 131072). A quantity is taken the same
// way, at the hundredth it is written as, so the tablet prices a line at the
// quantity the server stores. What a line costs is its unit price times that
// quantity, rounded half away from zero to the cent.

#include <QByteArrayView>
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
    static Money fromUtf8(QByteArrayView utf8);
    // The cent the value is written as (0 for a value that is no number).
    static Money fromValue(double value);
    // A quantity at the hundredth it is written as.
    static qint64 hundredths(double quantity);
    // `quantity` (at its hundredth) of the unit price, to the cent.
    static Money times(Money unitPrice, double quantity);

    constexpr qint64 cents() const { return m_cents; }
    // For "%g" texts and sums in doubles: the nearest double, which fmtNum
    // writes back as the same cent below 10^13 (far beyond any bill; the
    // keypads' largest amount is 9999999.99). Not for a float.
    double toDouble() const { return double(m_cents) / 100.0; }
    // "1234567.89", "12.5", "-3", "0": how TextUtil::fmtNum writes it.
    QString text() const;
    constexpr bool isZero() const { return m_cents == 0; }

    // Every figure stays within this many cents (10^17, far beyond the
    // largest bill): sums and products stop there instead of wrapping
    // around to a figure of the other sign.
    static constexpr qint64 kLimitCents = 100'000'000'000'000'000;

    constexpr Money operator-() const { return Money(-m_cents); }
    constexpr Money operator+(Money o) const { return Money(bounded(m_cents, o.m_cents)); }
    constexpr Money operator-(Money o) const { return Money(bounded(m_cents, -o.m_cents)); }
    constexpr Money& operator+=(Money o) { return *this = *this + o; }
    constexpr Money& operator-=(Money o) { return *this = *this - o; }
    constexpr Money abs() const { return m_cents < 0 ? -*this : *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents < -kLimitCents ? -kLimitCents : cents > kLimitCents ? kLimitCents : cents) {}
    // a + b within the limit; both are within it, so the sum fits 64 bits.
    static constexpr qint64 bounded(qint64 a, qint64 b) {
        const qint64 sum = a + b;
        return sum < -kLimitCents ? -kLimitCents : sum > kLimitCents ? kLimitCents : sum;
    }
    qint64 m_cents = 0;
};
