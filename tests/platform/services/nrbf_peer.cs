// A second reader and writer of the save files' stream format, on the platform's own object
// serialiser, for the format tests.
//   mono nrbf_peer.exe write IN OUT [IN OUT ...]  serialises the UTF-8 text of each IN as one string to OUT
//   mono nrbf_peer.exe read IN OUT [IN OUT ...]   deserialises each IN and writes its string as UTF-8 to OUT
using System;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class NrbfPeer {
  static int Main(string[] args) {
    var formatter = new BinaryFormatter();
    var strict = new UTF8Encoding(false, true);
    for (int i = 1; i + 1 < args.Length; i += 2) {
      if (args[0] == "write") {
        string text = strict.GetString(File.ReadAllBytes(args[i]));
        using (var output = File.Create(args[i + 1])) formatter.Serialize(output, text);
      } else if (args[0] == "read") {
        object root;
        using (var input = File.OpenRead(args[i])) root = formatter.Deserialize(input);
        var text = root as string;
        if (text == null) return 3;
        File.WriteAllBytes(args[i + 1], strict.GetBytes(text));
      } else {
        return 2;
      }
    }
    return 0;
  }
}
