#include "core/text/name_fold.h"

namespace name_fold {

QString fold(const QString& text) {
    // Decomposition splits a letter from its marks (é into e and the acute, أ into the alef and the
    // hamza above), so dropping every mark leaves the bare letter in every script.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
                continue;
            default:
                break;
        }
        switch (c.unicode()) {
            case 0x0640:  // tatweel only stretches the line
                continue;
            case 0x0671:  // alef wasla has no decomposition of its own
                out.append(QChar(0x0627));
                continue;
            case 0x0629:  // taa marbuta, often typed as haa
                out.append(QChar(0x0647));
                continue;
            case 0x0649:  // alef maqsura, often typed as yaa
                out.append(QChar(0x064A));
                continue;
            default:
                out.append(c);
        }
    }
    return out.toCaseFolded();
}

}  // namespace name_fold
