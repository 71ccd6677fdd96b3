#include "ui/MainTimerDuties.h"

void MainTimerDuties::tickDevices()
{
    if (++deviceCounter >= deviceTicks)
    {
        deviceCounter = 0;
        call (checkControllers);
        call (forceStatusBanner);
        call (checkReconnect);
        call (refreshKeysMidiButton);
    }

    if (++keyHintCounter >= keyHintTicks)
    {
        keyHintCounter = 0;

        if (keyBindingSignature != nullptr)
        {
            const auto signature = keyBindingSignature();

            if (signature != lastSignature)
            {
                lastSignature = signature;
                call (keyBindingsChanged);
            }
        }
    }
}

void MainTimerDuties::tickReports()
{
    if (++reportCounter >= reportTicks)
    {
        reportCounter = 0;
        call (updateReportContext);
    }
}
