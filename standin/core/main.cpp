#include <QCoreApplication>

// Stand-in for the proxy core; it speaks no protocol yet.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return 0;
}
