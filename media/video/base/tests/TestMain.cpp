// wx is initialised once for the run; the reader needs no display.

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/init.h>

#include <clocale>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer wx;
    if (!wx.IsOk())
        return 1;
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
