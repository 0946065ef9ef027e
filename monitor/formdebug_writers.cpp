#include "monitor/formdebug.h"

// Until the live page is drawn, a page write only collects nothing and rebuilds an empty plan.
void FormDebug::WritePageDebug()
{
    EmptyWatchLists();
    ModbusReg();
}

void FormDebug::WritePageDebug_OldSys() { WritePageDebug(); }

void FormDebug::WritePageDebVar() { WritePageDebug(); }

void FormDebug::WritePageDebVar_OldSys() { WritePageDebug(); }
