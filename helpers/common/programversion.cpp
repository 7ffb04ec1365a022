// The version every helper program carries: file and product version in the
// section the platform's version query reads (GetFileVersionInfoW), as the
// programs' version resource does elsewhere.
extern "C" __attribute__((used, section(".winvyx_version"))) const char winvyxProgramVersion[] =
    "FileVersion=2.36.0.0\nProductVersion=2.36.0.0\nProductName=Vozu ERP\n";
