#pragma once
// Marks the known placeholders of a consent text as it is typed, brackets included; bracketed texts
// that name no field stay as typed.
#include <QSyntaxHighlighter>

#include "app_export.h"

class NUV_APP_EXPORT ConsentTokenHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    explicit ConsentTokenHighlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;
};
