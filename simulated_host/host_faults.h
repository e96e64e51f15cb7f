// Faults of the code under test reported as test failures, not as a test program that ends
// without a report.
#pragma once

namespace sim {

// Installs the handler, once. A fault whose code lies in the host's range, in a loaded
// plug-in or probe, or in the test DLL, while a host site is entered (EnterHostSite,
// CallHostRoutine), fails the running test with what faulted and where: a call of a host
// routine that no double stands for (its first byte still HostCodeFill) names the routine's
// address; an access violation names the instruction's module and offset and the address
// it touched. That entry then ends as if the call had come back (SiteResult::faulted), so
// the test goes on to its end. A fault outside any entry is printed with the test's name
// and the program ends as it would have.
void InstallHostFaultHandler();

}  // namespace sim
