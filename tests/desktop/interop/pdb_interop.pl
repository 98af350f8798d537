#!/usr/bin/perl
# The other side of the interoperability check: Debian's Palm::PDB reads and writes the files.
#
#   pdb_interop.pl dump FILE    prints what Palm::PDB finds in FILE, in pdb_interop's dump form;
#   pdb_interop.pl write FILE   writes a database of its own with Palm::PDB.
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

my @database_flags = (
    [ResDB => 0x0001], [ReadOnly => 0x0002], [AppInfoDirty => 0x0004], [Backup => 0x0008],
    [OKToInstallNewer => 0x0010], [ResetAfterInstall => 0x0020], [CopyPrevention => 0x0040],
    [Stream => 0x0080], [Hidden => 0x0100], [LaunchableData => 0x0200],
    [Recyclable => 0x0400], [Bundle => 0x0800], [Open => 0x8000],
);
my @record_flags = qw(Delete Dirty Busy Secret);

sub hex_of { return unpack("H*", defined $_[0] ? $_[0] : ""); }

sub dump_file {
    my ($file) = @_;
    my $pdb = Palm::PDB->new;
    $pdb->Load($file) or die "cannot load $file\n";
    my $attributes = 0;
    for my $flag (@database_flags) {
        $attributes |= $flag->[1] if $pdb->{attributes}{$flag->[0]};
    }
    print "name ", hex_of($pdb->{name}), "\n";
    print "type $pdb->{type}\n";
    print "creator $pdb->{creator}\n";
    print "attributes $attributes\n";
    print "version $pdb->{version}\n";
    print "modnum $pdb->{modnum}\n";
    print "seed $pdb->{uniqueIDseed}\n";
    print "appinfo ", hex_of($pdb->{appinfo}), "\n";
    print "sortinfo ", hex_of($pdb->{sort}), "\n";
    for my $record (@{$pdb->{records}}) {
        my @flags = grep { $record->{attributes}{$_} } @record_flags;
        my $category = defined $record->{category} ? $record->{category}
                     : $record->{attributes}{archive} ? "archive" : "-";
        printf "record id=%d flags=%s category=%s data=%s\n", $record->{id},
            @flags ? join(",", @flags) : "none", $category, hex_of($record->{data});
    }
}

sub write_file {
    my ($file) = @_;
    my $pdb = Palm::Raw->new;
    $pdb->{name} = "PerlWritten";
    $pdb->{type} = "DATA";
    $pdb->{creator} = "KVRA";
    $pdb->{attributes}{Backup} = 1;
    $pdb->{attributes}{Hidden} = 1;
    $pdb->{version} = 2;
    $pdb->{modnum} = 9;
    $pdb->{uniqueIDseed} = 300;
    $pdb->{appinfo} = "\x01\x02\x00\xff";
    $pdb->{sort} = "\x05\x06";
    my @records = (
        [200, 4, {Dirty => 1}, "abc\0"],
        [201, 0, {}, "\x00\xff\x7f"],
        [202, 15, {Secret => 1}, "x"],
        [203, 0, {Delete => 1, archive => 1}, "old"],
        [299, 0, {Busy => 1}, "busy"],
    );
    for my $r (@records) {
        my $record = $pdb->append_Record;
        $record->{id} = $r->[0];
        $record->{category} = $r->[1];
        $record->{attributes} = $r->[2];
        $record->{data} = $r->[3];
    }
    $pdb->Write($file) or die "cannot write $file\n";
}

my ($command, $file) = @ARGV;
die "usage: pdb_interop.pl dump|write FILE\n" unless defined $file;
if ($command eq "dump") { dump_file($file); }
elsif ($command eq "write") { write_file($file); }
else { die "unknown command $command\n"; }
