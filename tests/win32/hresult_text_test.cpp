// HRESULTs as the failure messages print them, with the values Microsoft's documentation gives for each
// name (written out here, not taken from the headers the code reads).
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/hresult_text.h"

namespace {

// The parameter is unsigned because values such as 0x80004005 do not fit a signed 32-bit long, as
// long is on Windows. The cast keeps the bits, so that one becomes -2147467259.
long Result(unsigned long value) {
    return static_cast<long>(value);
}

TEST(HResultText, NamesTheResultsDirect3DAndDxgiAnswerWith) {
    struct Row {
        unsigned long value;
        const char* text;
    };
    // Each text is the value as eight upper-case hex digits, zeros in front kept, then the name in
    // parentheses. Success codes are named too: 0x087A0001, S_OK and S_FALSE have the top bit
    // clear.
    const Row rows[] = {
        {0x887A0005, "0x887A0005 (DXGI_ERROR_DEVICE_REMOVED)"},
        {0x887A0006, "0x887A0006 (DXGI_ERROR_DEVICE_HUNG)"},
        {0x887A0007, "0x887A0007 (DXGI_ERROR_DEVICE_RESET)"},
        {0x887A0020, "0x887A0020 (DXGI_ERROR_DRIVER_INTERNAL_ERROR)"},
        {0x887A0001, "0x887A0001 (DXGI_ERROR_INVALID_CALL)"},
        {0x887A0004, "0x887A0004 (DXGI_ERROR_UNSUPPORTED)"},
        {0x887A000A, "0x887A000A (DXGI_ERROR_WAS_STILL_DRAWING)"},
        {0x887A0002, "0x887A0002 (DXGI_ERROR_NOT_FOUND)"},
        {0x087A0001, "0x087A0001 (DXGI_STATUS_OCCLUDED)"},
        {0x887C0002, "0x887C0002 (D3D11_ERROR_FILE_NOT_FOUND)"},
        {0x887E0001, "0x887E0001 (D3D12_ERROR_ADAPTER_NOT_FOUND)"},
        {0x88760868, "0x88760868 (D3DERR_DEVICELOST)"},
        {0x88760869, "0x88760869 (D3DERR_DEVICENOTRESET)"},
        {0x8876086C, "0x8876086C (D3DERR_INVALIDCALL)"},
        {0x8876017C, "0x8876017C (D3DERR_OUTOFVIDEOMEMORY)"},
        {0x88760870, "0x88760870 (D3DERR_DEVICEREMOVED)"},
        {0x80004005, "0x80004005 (E_FAIL)"},
        {0x80070057, "0x80070057 (E_INVALIDARG)"},
        {0x8007000E, "0x8007000E (E_OUTOFMEMORY)"},
        {0x80004002, "0x80004002 (E_NOINTERFACE)"},
        {0x80004001, "0x80004001 (E_NOTIMPL)"},
        {0x00000000, "0x00000000 (S_OK)"},
        {0x00000001, "0x00000001 (S_FALSE)"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row.
    for (const Row& row : rows) EXPECT_EQ(HResultText(Result(row.value)), row.text);
}

TEST(HResultText, OtherResultsAreTheNumberAlone) {
    EXPECT_EQ(HResultText(Result(0x887A00FF)), "0x887A00FF");  // DXGI's facility, no such code
    EXPECT_EQ(HResultText(Result(0x12345678)), "0x12345678");
    // As a 32-bit long this is -1, yet the text must show the bit pattern, with no minus sign.
    EXPECT_EQ(HResultText(Result(0xFFFFFFFF)), "0xFFFFFFFF");
    // One past S_FALSE: a small success value without a name still gets its seven leading zeros.
    EXPECT_EQ(HResultText(Result(0x00000002)), "0x00000002");
}

TEST(HResultText, AFailedCallNamesTheCallAndItsResult) {
    EXPECT_EQ(FailedCallText("Present", Result(0x887A0005)),
              "Present failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED)");
    // With no name for the result, the message ends at the number, without empty parentheses.
    EXPECT_EQ(FailedCallText("CreateDevice", Result(0x80000001)), "CreateDevice failed: 0x80000001");
}

}  // namespace
