#pragma once

// The socket layer's log: one line for each event a user or developer may
// need to know of (a setting ignored, a lookup refused or given up). Lines
// name a URI's scheme, host, port and path only, never its user info, query
// or fragment. Nothing is written until the program installs a sink.

#include "orvo/IURI.h"
#include "orvo/String.h"

namespace orvo::net {

// Called on the thread of the event; must not throw.
using NetLogFunction = void (*)(const String& text);

// Installs the sink (null: none) and returns the one before. Any thread.
NetLogFunction setNetLogFunction(NetLogFunction function) noexcept;
// Hands the line to the sink, if there is one.
void logNetEvent(const String& text);
// "scheme://host:port/path" without controls (uriTextWithoutCredentials).
String describeURIForLog(const IURI* uri);

} // namespace orvo::net
