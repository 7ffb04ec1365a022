// The client program winvyx.
#include "s3main.h"

int main(int argc, char** argv)
{
    return s3Main(argc, argv);
}
