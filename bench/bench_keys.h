#pragma once
// Keys typed into the screens the benchmarks measure, as the keyboard sends them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <vector>

namespace bench_keys {

// A press and a release of `key` giving `text`.
inline void strike(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// One character typed into the field, until its effects on the widgets are laid out; in seconds.
inline double typeChar(QLineEdit* field, QChar c) {
    QElapsedTimer t;
    t.start();
    strike(field, Qt::Key_unknown, QString(c));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return double(t.nsecsElapsed()) / 1e9;
}

// Each word typed one key at a time into the field, emptied before each, with `between` run after
// the emptying and after every key; the times of the keys.
inline std::vector<double> typeWords(QLineEdit* field, const QStringList& words,
                                     const std::function<void()>& between) {
    std::vector<double> times;
    for (const QString& word : words) {
        field->clear();
        between();
        for (const QChar c : word) {
            times.push_back(typeChar(field, c));
            between();
        }
    }
    return times;
}

// The times of the keys typed into the screen's field and, in the same rounds, into a bare line.
struct FieldAndBare {
    std::vector<double> field, bare;
};

// Every round types the words into the field (`between` after each key) and then into a bare line
// of its own; a round's time is the field's mean key.
inline FieldAndBare typeRounds(benchmark::State& state, QLineEdit* field, const QStringList& words,
                               const std::function<void()>& between) {
    QLineEdit bare;
    bare.show();
    FieldAndBare times;
    for (auto _ : state) {
        const std::vector<double> p = typeWords(field, words, between);
        const std::vector<double> b = typeWords(&bare, words, [] { QCoreApplication::processEvents(); });
        times.field.insert(times.field.end(), p.begin(), p.end());
        times.bare.insert(times.bare.end(), b.begin(), b.end());
        double total = 0;
        for (double v : p) total += v;
        state.SetIterationTime(total / double(p.size()));
    }
    return times;
}

}  // namespace bench_keys
