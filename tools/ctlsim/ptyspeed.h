#pragma once
// The line speed the far end set on a terminal, custom speeds included; 0 when unknown.
namespace ctlsim {
int terminalLineRate(int fd);
}
