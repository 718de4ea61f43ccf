#include "common/indexing.h"

#include "common/error.h"

namespace karvo {

const QString Indexing::digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

namespace {

constexpr int base = 62;

// "A" and 26 zeros: the lowest integer, which cannot stand alone as a key.
const QString& smallestInteger()
{
    static const QString value = QStringLiteral("A") + QString(26, u'0');
    return value;
}

int digitIndex(QChar c)
{
    return int(Indexing::digits.indexOf(c));
}

QString orNull(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("null"));
}

[[noreturn]] void orderError(const QString& a, const std::optional<QString>& b)
{
    throw KarvoError(QStringLiteral("Second order key must be greater than the first: %1, %2").arg(a, orNull(b)));
}

int integerLength(const QString& key)
{
    const QChar head = key.isEmpty() ? QChar() : key.at(0);
    if (head >= u'a' && head <= u'z')
        return head.unicode() - u'a' + 2;
    if (head >= u'A' && head <= u'Z')
        return u'Z' - head.unicode() + 2;
    throw KarvoError(QStringLiteral("Invalid order key head: ") + (key.isEmpty() ? QString() : QString(head)));
}

QString integerPart(const QString& key)
{
    const int length = integerLength(key);
    if (length > key.size())
        throw KarvoError(QStringLiteral("Invalid order key: ") + key);
    return key.left(length);
}

void validateOrderKey(const QString& key)
{
    if (key == smallestInteger())
        throw KarvoError(QStringLiteral("Invalid order key: ") + key);
    const QString integer = integerPart(key);
    const QString fraction = key.mid(integer.size());
    if (!fraction.isEmpty() && fraction.endsWith(u'0'))
        throw KarvoError(QStringLiteral("Invalid order key: ") + key);
    // Every character past the head must be a digit of the alphabet, or the digit
    // arithmetic below would index outside it.
    for (qsizetype i = 1; i < key.size(); ++i) {
        if (digitIndex(key.at(i)) < 0)
            throw KarvoError(QStringLiteral("Invalid order key: ") + key);
    }
}

void validateInteger(const QString& integer)
{
    if (integer.size() != integerLength(integer))
        throw KarvoError(QStringLiteral("Invalid integer part of order key: ") + integer);
}

std::optional<QString> incrementInteger(const QString& integer)
{
    validateInteger(integer);
    const QChar head = integer.at(0);
    QString digits = integer.mid(1);
    bool carry = true;
    for (qsizetype i = digits.size() - 1; carry && i >= 0; --i) {
        const int next = digitIndex(digits.at(i)) + 1;
        if (next == base) {
            digits[i] = u'0';
        } else {
            digits[i] = Indexing::digits.at(next);
            carry = false;
        }
    }
    if (!carry)
        return head + digits;
    if (head == u'Z')
        return QStringLiteral("a0");
    if (head == u'z')
        return std::nullopt;
    const QChar newHead(head.unicode() + 1);
    if (newHead > u'a')
        digits.append(u'0');
    else
        digits.chop(1);
    return newHead + digits;
}

std::optional<QString> decrementInteger(const QString& integer)
{
    validateInteger(integer);
    const QChar head = integer.at(0);
    QString digits = integer.mid(1);
    bool borrow = true;
    for (qsizetype i = digits.size() - 1; borrow && i >= 0; --i) {
        const int previous = digitIndex(digits.at(i)) - 1;
        if (previous == -1) {
            digits[i] = u'z';
        } else {
            digits[i] = Indexing::digits.at(previous);
            borrow = false;
        }
    }
    if (!borrow)
        return head + digits;
    if (head == u'a')
        return QStringLiteral("Zz");
    if (head == u'A')
        return std::nullopt;
    const QChar newHead(head.unicode() - 1);
    if (newHead < u'Z')
        digits.append(u'z');
    else
        digits.chop(1);
    return newHead + digits;
}

// A fraction strictly between a and b; b none means no upper bound.
QString midpoint(const QString& a, const std::optional<QString>& b)
{
    if (b && a >= *b)
        orderError(a, b);
    if (a.endsWith(u'0') || (b && b->endsWith(u'0'))) {
        throw KarvoError(QStringLiteral("Trailing zeros are not allowed: %1, %2").arg(a, orNull(b)));
    }
    if (b) {
        // Skip the common prefix; a counts as padded with zeros.
        qsizetype n = 0;
        while (n < b->size() && (n < a.size() ? a.at(n) : QChar(u'0')) == b->at(n))
            ++n;
        if (n > 0)
            return b->left(n) + midpoint(a.mid(n), b->mid(n));
    }
    const int digitA = a.isEmpty() ? 0 : digitIndex(a.at(0));
    const int digitB = (b && !b->isEmpty()) ? digitIndex(b->at(0)) : base;
    if (digitB - digitA > 1)
        return Indexing::digits.at((digitA + digitB + 1) / 2);
    if (b && b->size() > 1)
        return b->left(1);
    return Indexing::digits.at(digitA) + midpoint(a.mid(1), std::nullopt);
}

} // namespace

std::optional<QString> Indexing::generateKeyBetween(
    const std::optional<QString>& a, const std::optional<QString>& b) const
{
    if (a)
        validateOrderKey(*a);
    if (b)
        validateOrderKey(*b);
    if (a && b && *a >= *b)
        orderError(*a, b);

    if (!a && !b)
        return QStringLiteral("a0");

    if (!a) {
        const QString integer = integerPart(*b);
        const QString fraction = b->mid(integer.size());
        if (integer == smallestInteger())
            return integer + midpoint(QString(), fraction);
        if (integer < *b)
            return integer;
        return decrementInteger(integer);
    }

    if (!b) {
        const QString integer = integerPart(*a);
        const QString fraction = a->mid(integer.size());
        if (const auto next = incrementInteger(integer))
            return next;
        return integer + midpoint(fraction, std::nullopt);
    }

    const QString integerA = integerPart(*a);
    const QString fractionA = a->mid(integerA.size());
    const QString integerB = integerPart(*b);
    const QString fractionB = b->mid(integerB.size());
    if (integerA == integerB)
        return integerA + midpoint(fractionA, fractionB);
    const auto next = incrementInteger(integerA);
    if (!next)
        return std::nullopt;
    if (*next < *b)
        return next;
    return integerA + midpoint(fractionA, std::nullopt);
}

const Indexing& indexing()
{
    static const Indexing instance;
    return instance;
}

} // namespace karvo
