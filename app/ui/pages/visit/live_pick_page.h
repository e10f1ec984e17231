#pragma once
// The full-screen search through which the visit editor adds a drug or a diagnosis: it searches as
// the user types after a short pause, shows only the newest answer (whose last label is always the
// free entry of the query), offers quick choices before anything is typed, and closes with the pick.
#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <any>
#include <functional>
#include <optional>

#include "app_export.h"
#include "ui/parts/page_frame.h"

class Field;

struct NUV_APP_EXPORT LiveFound {
    QStringList labels;  // the free entry of the query last
    std::any payload;    // the items behind the labels, in the caller's form
};

struct NUV_APP_EXPORT LivePicked {
    int index = -1;  // the tapped label; -1 for a quick choice
    QString text;    // the query shown; "" for a quick choice
    std::any payload;
    int topIndex = -1;  // the tapped quick choice; -1 for a label
};
Q_DECLARE_METATYPE(LivePicked)

struct NUV_APP_EXPORT LivePickArgs {
    QString title;
    QString hint;
    QString fieldKey;
    // The answer for a trimmed, non-blank query.
    std::function<QCoro::Task<LiveFound>(QString)> search;
    QStringList top;
    QString topTitle;
    std::optional<int> topIcon;
};

class NUV_APP_EXPORT LivePickPage : public PageFrame {
    Q_OBJECT
  public:
    static constexpr int kPauseMs = 60;

    explicit LivePickPage(LivePickArgs args, QWidget* parent = nullptr);

    // The pick a closed page answered with; none for the back button.
    static std::optional<LivePicked> pickedOf(const QVariant& result);

    const QString& shownQuery() const { return shown_; }
    const std::optional<LiveFound>& shownAnswer() const { return found_; }

  private:
    void changed();
    QCoro::Task<> search();
    void pick(int index);
    void close(const LivePicked& picked);
    void redrawList();

    LivePickArgs args_;
    Field* input_ = nullptr;
    QWidget* listHolder_ = nullptr;
    QTimer pause_;
    int gen_ = 0;
    QString shown_;
    std::optional<LiveFound> found_;
};
