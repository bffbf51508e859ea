#include "HandlerGuard.h"

#include "MessageBox.h"
#include "QirvoError.h"
#include "ShareDM.h"

#include <QString>

bool runHandler(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const SilentAbort&) {
        // The handler told the operator already; ending it is all that is left to do.
    } catch (const QirvoError& error) {
        ShowFailure(parent, error.message());
        return false;
    } catch (const std::exception& error) {
        ShowFailure(parent, QString::fromLocal8Bit(error.what()));
        return false;
    }
    // A failure may have been a broken server connection: the next action gets a new one.
    if (ShareDM)
        ShareDM->ADOConnection1.reconnectIfLost();
    return false;
}

void ShowFailure(QWidget* parent, const QString& message)
{
    MessageBox::error(parent, message);
    if (ShareDM)
        ShareDM->ADOConnection1.reconnectIfLost();
}
