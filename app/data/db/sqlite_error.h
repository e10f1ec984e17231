#pragma once
// An error reported by the database engine, with its result code.
#include <stdexcept>
#include <string>

#include "app_export.h"

class NUV_APP_EXPORT SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }
    int primaryCode() const { return code_ & 0xff; }

  private:
    int code_;
};
