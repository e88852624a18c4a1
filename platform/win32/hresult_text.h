// HRESULTs as the failure messages print them: "0x887A0005 (DXGI_ERROR_DEVICE_REMOVED)", with the
// name where the result is one that COM, DXGI and the Direct3D APIs answer with, the number alone
// otherwise. HRESULT is a long on Windows; taking a long keeps <windows.h> out of this header.
#pragma once

#include <string>

std::string HResultText(long result);

// "<call> failed: <HResultText(result)>".
std::string FailedCallText(const char* call, long result);
