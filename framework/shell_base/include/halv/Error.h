#pragma once

// The application's own error: a numbered kind, the kind's name and a
// message, all UTF-8. Thrown by value, caught by reference.

#include <cstdint>

class wxString;

namespace halv {

class IError {
public:
    virtual void destroy() = 0;
    virtual std::int32_t getCode() const = 0;
    virtual const char* getString() const = 0;
    virtual const char* getWhat() const = 0;
    // An XML description of the failure, or null.
    virtual const char* getXML() const = 0;

protected:
    ~IError() = default;
};

class CError : public IError {
public:
    // Kinds thrown by the program.
    enum Kind : std::int32_t {
        kFileNotFoundError = 0,
        kJuxError = 1,
        kInternalError = 2,
        kMissingPlugin = 3,
        kMissingResource = 4,
        kAnimationMissing = 5,
        kAnimationError = 6,
        kXMLError = 7,
        kFileNotReadable = 8,
        kPluginLibraryMissing = 9,
        kFreeImageError = 11,
        kProjectXmlError = 12,
        kTarvelError = 18,
        kCouldNotCreateDirectory = 19,
    };

    // Every text null, for a holder that assigns an error later.
    CError();
    CError(std::int32_t kind, const wxString& message);
    CError(const CError& other);
    CError& operator=(const CError& other);
    virtual ~CError();

    void destroy() override;
    std::int32_t getCode() const override { return m_kind; }
    const char* getString() const override { return m_message; }
    const char* getWhat() const override { return m_kindName; }
    const char* getXML() const override { return m_xml; }

    // "unknown" for numbers without a name.
    static const char* kindName(std::int32_t kind);

private:
    std::int32_t m_kind = 0;
    char* m_message = nullptr;
    char* m_kindName = nullptr;
    char* m_xml = nullptr;
};

} // namespace halv
