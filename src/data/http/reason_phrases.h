#pragma once

#include <QString>

// The standard reason phrase of an HTTP status, for answers that carry none
// (HTTP/2 has no reason phrase; some HTTP/1.1 servers send none). Empty for
// a status without a standard phrase.
QString standardReasonPhrase(int status);
