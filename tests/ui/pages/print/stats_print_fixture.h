#pragma once
// The statistics screen on the real print engine: the administrator signed in against the stand-in
// with its statistics, the host's print view as the router's channel, no direct print and a fixed today.
#include "host/print_view_fixture.h"
#include "print/designs/med_print.h"
#include "print/printers/print_router.h"
#include "print/printers/printer_settings.h"
#include "print_channel.h"
#include "support/clinic_stats.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/stats/stats_page.h"

class StatsOnThePrintView : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        signIn();
        MedPrint::forgetFetch();
        PrintRouter::useChannel(&print_fixture::channel());
        testing_support::run(PrinterSettings::load());
        testing_support::run(PrinterSettings::setPrintDirect(false));
        StatsPage::setToday([] { return QDate(2024, 3, 15); });
    }
    void TearDown() override {
        StatsPage::setToday({});
        AdminUiTest::TearDown();
    }
    testing_support::ClinicStats stats{standIn.server(), standIn.reference()};
};
