#include "karvo/app.h"

int main(int argc, char** argv)
{
    return runApp(argc, argv);
}
