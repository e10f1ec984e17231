/*
 * Points LOCALAPPDATA at a fresh temporary folder before each test and writes the saved value back
 * after it, calling AppPaths::forget after either change.
 */
#pragma once
// A data folder of its own for each database test, with a fixed key.
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "core/env/app_paths.h"

class DbFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", home.path().toUtf8());
        AppPaths::forget();
    }
    void TearDown() override {
        qputenv("LOCALAPPDATA", saved);
        AppPaths::forget();
    }
    QString file(const QString& name) const { return QDir(AppPaths::dataNow()).filePath(name); }
    QStringList dataFiles() const { return QDir(AppPaths::dataNow()).entryList(QDir::Files, QDir::Name); }

    static QString key() { return QString(64, u'A'); }
    static QString otherKey() { return QString(64, u'B'); }

    QTemporaryDir home;
    // Member initialisers run at construction, before SetUp, so this reads the variable while it
    // still has its outer value.
    QByteArray saved = qgetenv("LOCALAPPDATA");
};
