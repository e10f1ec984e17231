/*
 * Converts a remembered sign-in to and from JSON and answers which server it belongs to. Reading
 * tolerates absent or null fields, so older records load with empty text and zeros, but a number
 * field of another type throws.
 */
#include "session/saved_cred.h"

#include "core/rules/user_names.h"
#include "core/text/whole_number.h"
#include "net/api_client.h"

namespace {

QString credText(const OJson& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    return Js::textOf(*it);
}

long long credNumber(const OJson& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return 0;
    // A number that cannot be given as a whole one becomes 0 instead of failing the load.
    if (it->is_number()) return whole_number::ofJson(*it).value_or(0);
    throw JsTypeError(std::string("saved credential: ") + key + " is not a number");
}

}  // namespace

OJson SavedCred::toJson() const {
    OJson o = OJson::object();
    // These key names must match those in fromJson; a mismatch would load silently as an empty
    // field.
    o["Slug"] = slug.toStdString();
    o["StoreName"] = storeName.toStdString();
    o["UserName"] = userName.toStdString();
    o["Password"] = password.toStdString();
    o["SecretKey"] = secretKey.toStdString();
    o["Name"] = name.toStdString();
    o["Pending"] = pending;
    o["LastUsed"] = lastUsed;
    o["BaseUrl"] = baseUrl.toStdString();
    return o;
}

SavedCred SavedCred::fromJson(const OJson& object) {
    if (!object.is_object()) throw JsTypeError("saved credential: not an object");
    SavedCred c;
    c.slug = credText(object, "Slug");
    c.storeName = credText(object, "StoreName");
    c.userName = credText(object, "UserName");
    c.password = credText(object, "Password");
    c.secretKey = credText(object, "SecretKey");
    c.name = credText(object, "Name");
    c.pending = credNumber(object, "Pending");
    c.lastUsed = credNumber(object, "LastUsed");
    c.baseUrl = credText(object, "BaseUrl");
    return c;
}

// Case is not settled here; the PIN lock lower-cases the result itself before using it as a key.
QString SavedCred::scope() const {
    return UserNames::scope(slug, userName);
}

QString SavedCred::shown() const {
    // Trimming serves the test only; a name with other characters is shown with its spaces.
    return name.trimmed().isEmpty() ? userName : name;
}

bool SavedCred::boundHere() const {
    // An exact text comparison, so even a trailing slash makes two addresses differ.
    return !baseUrl.isEmpty() && baseUrl == ApiClient::baseUrl();
}

bool SavedCred::boundElsewhere() const {
    // Not the opposite of boundHere: with an empty address both are false.
    return !baseUrl.isEmpty() && baseUrl != ApiClient::baseUrl();
}
