// The client's lines in the system log, and its failed checks.
//
// A failed check is a broken precondition that the client reports and survives: its text
// (which begins with the class name in brackets) goes to the log, and the operation goes
// on as its contract says. Never pass a secret, a digest or a cookie to either.
//
// Thread-safe: the fetch archive's background write logs its failures.
#ifndef VELTRA_SYSTEM_VTLOG_H
#define VELTRA_SYSTEM_VTLOG_H

/// One line in the system log, printf-style.
void VTLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Reports a failed check, printf-style. Returns false, so that a check reads
/// `if (!x) return VTCheckFailed("[VTClass] ...")`-style or in a condition.
bool VTCheckFailed(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Checks that have failed since the process started. For tests.
long VTFailedCheckCount();

#endif
