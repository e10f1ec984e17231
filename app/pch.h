// Precompiled header of the application library: Qt and the standard library.
#pragma once
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtConcurrent>
#include <QCoroFuture>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
