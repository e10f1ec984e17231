/*
 * Paints a circle with up to two initials taken from a name, coloured by a hash. The name is split
 * into words, titles and bracketed words are dropped, and the first and last words left give the
 * letters. The colour comes from the seed, or from the name when the seed is empty, so equal seeds
 * get equal colours.
 */
#include "nuv_ui/controls/initials_avatar.h"

#include <QPainter>
#include <QRegularExpression>
#include <array>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"

namespace {

constexpr std::array<int, 9> kSlots{0, 1, 2, 3, 4, 6, 7, 8, 9};

// Skips a leading Arabic article (alef, lam), which many names share, when at least two letters
// follow it; a three-letter word keeps its first letter. The word must not be empty, which
// initials() ensures.
char32_t initialOf(const QList<char32_t>& word) {
    qsizetype from = 0;
    if (word.size() >= 4 && word[0] == 0x0627 && word[1] == 0x0644) from = 2;
    return QChar::toUpper(word[from]);
}

// Titles that French (and often English) writes without a full stop: "Dr Samer Haddad" is SH, as
// "Dr. Samer Haddad" is. Only leading words count, so a surname that happens to match stays.
bool initialsTitle(const QString& word) {
    static const QStringList titles = {QStringLiteral("dr"),  QStringLiteral("pr"),   QStringLiteral("prof"),
                                       QStringLiteral("mme"), QStringLiteral("mlle"), QStringLiteral("mr"),
                                       QStringLiteral("mrs"), QStringLiteral("ms"),   QStringLiteral("د")};
    return titles.contains(word.toCaseFolded());
}

}  // namespace

QString InitialsAvatar::initials(const QString& name) {
    static const QRegularExpression space(QStringLiteral("\\s+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QList<QList<char32_t>> kept;
    for (const QString& word : name.trimmed().split(space)) {
        if (word.isEmpty() || word.endsWith(u'.') || word.startsWith(u'(') || word.startsWith(u'[')) continue;
        // As long as nothing is kept, several titles in a row are all dropped; a name made of
        // titles alone gives no initials.
        if (kept.isEmpty() && initialsTitle(word)) continue;
        QList<char32_t> letters;
        // Read as whole code points, so a letter outside the 16-bit range is not split; digits,
        // hyphens and other signs fall away.
        for (char32_t c : word.toUcs4())
            if (QChar::isLetter(c)) letters.append(c);
        if (!letters.isEmpty()) kept.append(letters);
    }
    if (kept.isEmpty()) return {};
    const char32_t first = initialOf(kept.front());
    QString out = QString::fromUcs4(&first, 1);
    if (kept.size() == 1) return out;
    // Arabic letters join when they touch; the space keeps the two initials apart.
    if (first >= 0x0600 && first <= 0x06FF) out += u' ';
    const char32_t last = initialOf(kept.back());
    return out + QString::fromUcs4(&last, 1);
}

int InitialsAvatar::colorOf(const QString& seed) {
    qint64 h = 0;
    // The remainder keeps h below 2^31, so the product cannot overflow 64 bits. For "ab": 97, then
    // 97 * 31 + 98 = 3105, and 3105 % 9 = 0 picks slot 0.
    for (QChar unit : seed) h = (h * 31 + unit.unicode()) % 2147483648LL;
    return kSlots[h % 9];
}

InitialsAvatar::InitialsAvatar(QString name, QString seed, double size, bool onBand, QWidget* parent)
    : KitWidget(parent), name_(std::move(name)), seed_(std::move(seed)), size_(size), onBand_(onBand) {
    setFixedSize(qRound(size), qRound(size));
    setAccessibleName(name_);
}

void InitialsAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size_, size_);
    QColor text;
    if (onBand_) {
        QColor ring = C::onDeep();
        ring.setAlphaF(ring.alphaF() * 0.55);
        p.setPen(QPen(ring, 2));
        p.setBrush(C::onDeepFill());
        // Drawn 1 further in, as half of the 2-wide pen falls outside the ellipse's line.
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        text = C::onDeep();
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Cat::soft(slot()));
        p.drawEllipse(r);
        text = PicColors::of(slot());
    }
    text_block::paint(p, r, shownInitials(), T::semi(0.36 * size_, text), 1, false, Qt::AlignCenter,
                      layoutDirection());
}
