// Replaced by the server's command line.
int main()
{
    return 0;
}
