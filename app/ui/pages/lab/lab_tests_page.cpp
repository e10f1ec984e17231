/*
 * Shows the clinic's lab tests with a search field, group chips and a count, and opens the form to
 * add or edit one. The data stays in LabStore: start() makes sure it is loaded, and each change
 * notice from the store leads to redraw(). redraw() rebuilds the header and body around the
 * lasting search field, whereas typing goes just through refilter(), which swaps the rows of the
 * existing list. The chosen group is kept in group_ and applies on top of the search.
 */
#include "ui/pages/lab/lab_tests_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_face.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "sync/catalogues/lab_store.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/lab/lab_test_form.h"
#include "ui/pages/lab/lab_test_list.h"
#include "ui/pages/lab/lab_test_rows.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kLabListGlyph = 0xEA4B;  // "science"

QString labListTitle() {
    return L::t(QStringLiteral("lab.listTitle"));
}

}  // namespace

LabTestsPage::LabTestsPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("labTestsPage"));
    FieldOptions o;
    o.hint = L::t(QStringLiteral("lab.search"));
    o.noSuggestions = true;
    search_ = new Field({}, o, this);
    search_->setObjectName(QStringLiteral("labSearch"));
    connect(search_, &Field::changed, this, [this](const QString&) { refilter(); });
    // Connected before start() is launched, so a notice sent during the first load is not missed.
    // A save or deletion in the form also reaches this page through it.
    connect(&LabStore::changed(), &Notifier::changed, this, [this] { redraw(); });
    // Made before redraw(), which writes the number into count_.
    setFooter(footer());
    redraw();
    Uncaught::spawn(start());
}

LabTestList* LabTestsPage::list() const {
    return list_;
}

void LabTestsPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        if (add_) add_->setLabel(QStringLiteral("+ ") + L::t(QStringLiteral("lab.new")));
        // The search field outlives redraws, so its hint has to be translated in place.
        if (search_->line()) search_->line()->setPlaceholderText(L::t(QStringLiteral("lab.search")));
        redraw();
    }
    PageFrame::changeEvent(e);
}

QCoro::Task<> LabTestsPage::start() {
    QPointer<LabTestsPage> self(this);
    // The failure is held back so that the page can first leave its loading state; it is thrown
    // again at the end for Uncaught::spawn() to receive.
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<LabTest>> ensuring = LabStore::ensure();
        co_await ensuring;
    } catch (...) {
        // The list says what is missing; the failure goes to the log.
        failure = std::current_exception();
    }
    // The page may have been closed during the load. In that case the coroutine ends here, and a
    // held failure is dropped with it.
    if (!self) co_return;
    // Cleared before redraw(), since an empty catalogue would otherwise go on showing the busy
    // bar.
    loading_ = false;
    redraw();
    if (failure) std::rethrow_exception(failure);
}

void LabTestsPage::redraw() {
    setHeader(new ClinicHeader(labListTitle()));
    const QList<LabTest>& all = LabStore::tests();
    // A group can vanish when its last test is changed or deleted. Keeping it would leave an empty
    // list with no chip lit, so the page falls back to all groups.
    if (group_ && !LabStore::groups().contains(*group_)) group_.reset();
    // Moves the field out of the old body before that is replaced, which keeps the typed search
    // alive.
    search_->setParent(this);
    auto* body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(16, 12, 16, 0);
    column_->setSpacing(10);
    column_->addWidget(new HintText(QStringLiteral("lab.listHint"), [] { return T::reg(12.5, C::muted()); }));
    column_->addWidget(search_);
    search_->show();
    if (!LabStore::groups().isEmpty()) column_->addWidget(chips());
    // The old list goes with the old body, and two of the branches below make no new one. With
    // null here, refilter() does nothing in those cases.
    list_ = nullptr;
    // The busy bar is for a load with nothing to show yet; if tests are already there, they are
    // listed while the load goes on.
    if (loading_ && all.isEmpty()) {
        column_->addWidget(page_parts::busyBar(QStringLiteral("labLoading")));
        column_->addStretch();
    } else if (!all.isEmpty()) {
        QPointer<LabTestsPage> self(this);
        list_ = new LabTestList([self](const LabTest& t) {
            if (self) Uncaught::spawn(self->openForm(t));
        });
        column_->addWidget(list_, 1);
        // Fills the new list at once, with the search and group that were in force before the
        // rebuild.
        refilter();
    } else {
        EmptyStateOptions o;
        o.message =
            L::t(AppSession::offline() ? QStringLiteral("lab.noneOffline") : QStringLiteral("lab.none"));
        auto* empty = new EmptyState(kLabListGlyph, 3, L::t(QStringLiteral("lab.listEmpty")), o);
        empty->setObjectName(QStringLiteral("labEmpty"));
        column_->addWidget(empty, 1);
    }
    setBody(body);
    // Counts the whole catalogue, not the matches: with 200 tests and a search that leaves 3, it
    // still shows 200.
    if (count_) count_->setText(L::f(QStringLiteral("lab.count"), {all.size()}));
}

void LabTestsPage::refilter() {
    // The last argument puts the group name into each row just while no group is chosen, as it
    // would be the same on every row otherwise.
    if (list_) list_->setTests(lab_test_rows::filtered(LabStore::tests(), group_, search_->text()), !group_);
}

QWidget* LabTestsPage::chips() {
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 6, 6);
    QPointer<LabTestsPage> self(this);
    // Builds the tap handler for one chip, with no value standing for all groups. The group is
    // captured by value, so the handler does not depend on the store's list staying as it is.
    const auto choose = [self](std::optional<QString> group) {
        return [self, group] {
            if (!self) return;
            self->group_ = group;
            // Redrawn once the chip's tap is over: the chip is one of those made anew.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    // Checked again because the page can be destroyed before the queued call runs.
                    if (self) self->redraw();
                },
                Qt::QueuedConnection);
        };
    };
    flow->addWidget(page_parts::choiceChip(L::t(QStringLiteral("lab.all")), !group_,
                                           QStringLiteral("labGroup-all"), choose(std::nullopt)));
    for (const QString& g : LabStore::groups())
        flow->addWidget(page_parts::choiceChip(g, group_ == g, QStringLiteral("labGroup-") + g, choose(g)));
    return row;
}

QWidget* LabTestsPage::footer() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Starts without text; redraw() fills it in.
    count_ = new KitText({}, [] { return T::reg(13, C::muted()); });
    count_->setObjectName(QStringLiteral("labCount"));
    row->addWidget(count_, 1);
    add_ = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("lab.new")), BtnKind::primary);
    add_->setObjectName(QStringLiteral("labNew"));
    QPointer<LabTestsPage> self(this);
    add_->setOnPressed([self] {
        if (self) Uncaught::spawn(self->openForm(std::nullopt));
    });
    row->addWidget(add_);
    return new BottomBar(bar, QMargins(16, 10, 16, 10));
}

// Takes the test by value: the row's reference points into the list's model, which a redraw during
// one of the waits may destroy.
QCoro::Task<> LabTestsPage::openForm(std::optional<LabTest> test) {
    QPointer<LabTestsPage> self(this);
    // Changes are made on the server only.
    if (AppSession::offline()) {
        QCoro::Task<> telling = dialogs::alert(this, labListTitle(), L::t(QStringLiteral("mat.online")));
        co_await telling;
        co_return;
    }
    // The list follows the catalogue's notice, not the form's answer.
    QCoro::Task<QVariant> editing = dialogs::push(this, new LabTestForm(std::move(test)));
    co_await editing;
}
