#pragma once

#include <QString>

#include <utility>

// What one call of an API family gives its caller, and nothing else to read:
// - a value (the typed record or list the call promises);
// - a refusal: the backend answered and said no, with its HTTP status and
//   its message (empty when it gave none);
// - a failure: no usable answer (not sent, cut off, undecodable, the wrong
//   shape), with a text that says so.
// Callers never read "status", "data" or "message" of a reply: the family
// has read them once, here in the api floor.
template<class T>
class ApiResult
{
public:
    enum class Kind { Value, Refusal, Failure };

    static ApiResult success(T value)
    {
        ApiResult result(Kind::Value);
        result.m_value = std::move(value);
        return result;
    }
    static ApiResult refusal(int status, QString message, QString code = {})
    {
        ApiResult result(Kind::Refusal);
        result.m_status = status;
        result.m_message = std::move(message);
        result.m_code = std::move(code);
        return result;
    }
    static ApiResult failure(QString text)
    {
        ApiResult result(Kind::Failure);
        result.m_message = std::move(text);
        return result;
    }
    // The same refusal or failure, for a call whose value has another type.
    template<class U>
    static ApiResult sameAs(const ApiResult<U> &other)
    {
        ApiResult result(other.kind() == ApiResult<U>::Kind::Refusal ? Kind::Refusal : Kind::Failure);
        result.m_status = other.status();
        result.m_message = other.message();
        result.m_code = other.code();
        return result;
    }

    Kind kind() const { return m_kind; }
    bool ok() const { return m_kind == Kind::Value; }
    bool refused() const { return m_kind == Kind::Refusal; }
    bool failed() const { return m_kind == Kind::Failure; }

    // The value; a default one unless ok().
    const T &value() const { return m_value; }
    T &value() { return m_value; }
    T takeValue() { return std::move(m_value); }
    // The refusal's HTTP status (0 for a value or a failure).
    int status() const { return m_status; }
    // The refusal's message or the failure's text (empty for a value).
    const QString &message() const { return m_message; }
    // The refusal's own reason in the backend's words ("code", as
    // "EMAIL_NOT_VERIFIED"); empty when it gave none.
    const QString &code() const { return m_code; }
    // The message, or the fallback when it is empty.
    QString messageOr(const QString &fallback) const { return m_message.isEmpty() ? fallback : m_message; }

private:
    explicit ApiResult(Kind kind)
        : m_kind(kind)
    {}

    Kind m_kind;
    T m_value{};
    int m_status = 0;
    QString m_message;
    QString m_code;
};
