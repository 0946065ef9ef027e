// Kept apart: the kernel's termios2 definitions clash with the C library's <termios.h>.
#include "tools/ctlsim/ptyspeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ctlsim {

// TCGETS2 fills termios2, which carries the exact speed as a number; a failing ioctl gives 0.
int terminalLineRate(int fd)
{
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    // BOTHER marks a speed set by number, held only in c_ospeed.
    if ((t.c_cflag & CBAUD) == BOTHER)
        return static_cast<int>(t.c_ospeed);
    switch (t.c_cflag & CBAUD) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    // Any other code falls back to the number in c_ospeed.
    default: return static_cast<int>(t.c_ospeed);
    }
}

} // namespace ctlsim
